#include "studio/vector/GraphicBaseFactory.h"

#include "studio/vector/GraphicBaseList.h"

namespace {

// The class of a type code in a form, with the reader of its body; null for no shape.
std::unique_ptr<TGraphicBase> MakeShape(uint8_t code, bool newForm, TLayerCollection* lc) {
    (void)newForm;
    switch (code) {
    case tcLine:
        return std::make_unique<TLine>(lc);
    case tcRectangle:
        return std::make_unique<TRectangle>(lc);
    case tcEllipse:
        return std::make_unique<TEllipse>(lc);
    default:
        return nullptr;
    }
}

void ReadBody(TGraphicBase& shape, uint8_t code, bool newForm, TStream& stream) {
    (void)code;
    if (newForm)
        shape.LoadFromStream(stream);
    else
        shape.LoadOldBody(stream);
}

} // namespace

std::unique_ptr<TGraphicBase> TGraphicBaseFactory::CreateGraphic(const TShapeHeader& header, TStream& stream,
                                                                 bool newForm,
                                                                 TLayerCollection* layerCollection) {
    auto shape = MakeShape(header.TypeCode, newForm, layerCollection);
    if (!shape) return nullptr;
    shape->ApplyHeader(header);
    ReadBody(*shape, header.TypeCode, newForm, stream);
    return shape;
}

TGraphicBase* TGraphicBaseFactory::CreateGraphic(const TShapeHeader& header, TStream& stream, bool newForm,
                                                 TGraphicBaseList* layer, TLayerCollection* layerCollection) {
    auto shape = CreateGraphic(header, stream, newForm, layerCollection);
    if (!shape || !layer) return nullptr;
    TGraphicBase* raw = shape.get();
    layer->Add(std::move(shape));
    return raw;
}
