/*
 * Builds a shape object from a record header and its stream body, choosing the shape class by the
 * header's type code. In the new form, the class of the type code is created, the header is
 * applied and the shape reads its own fields. In the legacy form each type has an older reader,
 * and some types load into another class: arcs into Bezier curves, polygons and stars into
 * polylines, typed paths into font graphics. An unknown type code gives null. The second overload
 * also hands the new shape to a layer, which then owns it, and returns a pointer to it.
 */
#include "studio/vector/GraphicBaseFactory.h"

#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/LEDGraphic.h"

namespace {

// Creates the shape for the layer collection and applies the header; the body is left for the
// caller to read.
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
    case tcGraphicBitmap:
        shape = Make<TGraphicBitmap>(lc, h);
        break;
    case tcFontGraphic:
        shape = Make<TFontGraphic>(lc, h);
        break;
    case tcLEDGraphic:
        shape = Make<TLEDGraphic>(lc, h);
        break;
    case tcLightGraphic:
        shape = Make<TLightGraphic>(lc, h);
        break;
    case tcGroup:
        shape = Make<TGroup>(lc, h);
        break;
    default:
        return nullptr;
    }
    // The body is read only after the header is applied; an unknown code returns before any read,
    // leaving the stream where it was.
    shape->LoadFromStream(s);
    return shape;
}

// A legacy record: outlines stored by parameters become Bezier curves or polylines.
std::unique_ptr<TGraphicBase> ReadLegacyForm(const TShapeHeader& h, TStream& s, TLayerCollection* lc) {
    switch (h.TypeCode) {
    case tcArc: {
        // The arc's stored parameters are read into a `TPolyBezier`, so the loaded shape is a
        // Bezier curve and not a `TArc`.
        auto shape = std::make_unique<TPolyBezier>(lc);
        shape->ApplyHeader(h);
        shape->ReadLegacyArc(s);
        return shape;
    }
    case tcPolygon:
    case tcPolyStar: {
        // Polygons and stars stored by parameters both become polylines and differ only in their
        // reader.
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
    case tcGraphicBitmap: {
        auto shape = Make<TGraphicBitmap>(lc, h);
        shape->LoadOldBody(s);
        return shape;
    }
    case tcFontGraphic: {
        auto shape = Make<TFontGraphic>(lc, h);
        shape->LoadOldBody(s);
        return shape;
    }
    case tcLEDGraphic:
        return Make<TLEDGraphic>(lc, h); // header alone: an empty panel
    case tcLightGraphic:
        return Make<TLightGraphic>(lc, h); // header alone: an empty picture
    case tcGroup: {
        auto shape = Make<TGroup>(lc, h);
        shape->LoadOldBody(s);
        return shape;
    }
    case tcTypedPath: {
        // A legacy typed path loads as a `TFontGraphic` through its own path reader.
        auto shape = std::make_unique<TFontGraphic>(lc);
        shape->ApplyHeader(h);
        shape->ReadLegacyPath(s);
        return shape;
    }
    case tcLine:
    case tcRectangle:
    case tcEllipse:
    case tcPolyBezier: {
        // These four types share the legacy body reader `LoadOldBody`; only the class differs.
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
        return nullptr;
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
    // Null for an unknown type or a missing layer; without a layer, the shape just built is
    // destroyed here after its body has already been read from the stream.
    if (!shape || !layer) return nullptr;
    TGraphicBase* raw = shape.get();
    layer->Add(std::move(shape));
    return raw;
}
