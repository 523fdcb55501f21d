#include "studio/vector/GraphicBaseFactory.h"

#include "studio/vector/GraphicBaseList.h"

namespace {

template <class T> std::unique_ptr<TGraphicBase> Make(TLayerCollection* lc, const TShapeHeader& h) {
    auto shape = std::make_unique<T>(lc);
    shape->ApplyHeader(h);
    return shape;
}

// A version-6 record: the class of the type code reads its own fields.
std::unique_ptr<TGraphicBase> ReadNewForm(const TShapeHeader& h, TStream& s, TLayerCollection* lc) {
    std::unique_ptr<TGraphicBase> shape;
    switch (h.TypeCode) {
    case tcArc:
        shape = Make<TArc>(lc, h);
        break;
    case tcLine:
        shape = Make<TLine>(lc, h);
        break;
    case tcRectangle:
        shape = Make<TRectangle>(lc, h);
        break;
    case tcEllipse:
        shape = Make<TEllipse>(lc, h);
        break;
    case tcPolygon:
        shape = Make<TPolygon>(lc, h);
        break;
    case tcPolyStar:
        shape = Make<TPolyStar>(lc, h);
        break;
    case tcPolyBezier:
        shape = Make<TPolyBezier>(lc, h);
        break;
    case tcPolyLine:
        shape = Make<TPolyLine>(lc, h);
        break;
    default:
        return nullptr; // picture, group, text, LED panel and light shapes come with their classes
    }
    shape->LoadFromStream(s);
    return shape;
}

// A legacy record: outlines stored by parameters become Bezier curves or polylines.
std::unique_ptr<TGraphicBase> ReadLegacyForm(const TShapeHeader& h, TStream& s, TLayerCollection* lc) {
    switch (h.TypeCode) {
    case tcArc: {
        auto shape = std::make_unique<TPolyBezier>(lc);
        shape->ApplyHeader(h);
        shape->ReadLegacyArc(s);
        return shape;
    }
    case tcPolygon:
    case tcPolyStar: {
        auto shape = std::make_unique<TPolyLine>(lc);
        shape->ApplyHeader(h);
        if (h.TypeCode == tcPolygon)
            shape->ReadLegacyPolygon(s);
        else
            shape->ReadLegacyStar(s);
        return shape;
    }
    case tcPolyLine:
        return Make<TPolyLine>(lc, h); // no body
    case tcLine:
    case tcRectangle:
    case tcEllipse:
    case tcPolyBezier: {
        std::unique_ptr<TGraphicBase> shape;
        if (h.TypeCode == tcLine)
            shape = Make<TLine>(lc, h);
        else if (h.TypeCode == tcRectangle)
            shape = Make<TRectangle>(lc, h);
        else if (h.TypeCode == tcEllipse)
            shape = Make<TEllipse>(lc, h);
        else
            shape = Make<TPolyBezier>(lc, h);
        shape->LoadOldBody(s);
        return shape;
    }
    default:
        return nullptr; // picture, group, text, typed path, LED panel and light shapes come with their
                        // classes
    }
}

} // namespace

std::unique_ptr<TGraphicBase> TGraphicBaseFactory::CreateGraphic(const TShapeHeader& header, TStream& stream,
                                                                 bool newForm,
                                                                 TLayerCollection* layerCollection) {
    return newForm ? ReadNewForm(header, stream, layerCollection)
                   : ReadLegacyForm(header, stream, layerCollection);
}

TGraphicBase* TGraphicBaseFactory::CreateGraphic(const TShapeHeader& header, TStream& stream, bool newForm,
                                                 TGraphicBaseList* layer, TLayerCollection* layerCollection) {
    auto shape = CreateGraphic(header, stream, newForm, layerCollection);
    if (!shape || !layer) return nullptr;
    TGraphicBase* raw = shape.get();
    layer->Add(std::move(shape));
    return raw;
}
