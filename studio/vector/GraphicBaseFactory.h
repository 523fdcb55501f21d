#pragma once

#include <memory>

#include "platform/Stream.h"
#include "studio/vector/GraphicsExt.h"

class TGraphicBaseList;

/// Makes the shape class of a stored shape header's type code and reads the record's body.
class TGraphicBaseFactory {
public:
    /// The shape for the header's type code (null for a code that makes no shape), created with
    /// the layer collection, the header applied, the body read from the stream: version-6 class
    /// fields when `newForm`, else the legacy body. Errors of the stream reach the caller.
    static std::unique_ptr<TGraphicBase> CreateGraphic(const TShapeHeader& header, TStream& stream,
                                                       bool newForm, TLayerCollection* layerCollection);
    /// The same, appending the shape to the layer's shape list, which owns it; returns the shape
    /// or null. Without a list the shape is read and dropped.
    static TGraphicBase* CreateGraphic(const TShapeHeader& header, TStream& stream, bool newForm,
                                       TGraphicBaseList* layer, TLayerCollection* layerCollection);
};
