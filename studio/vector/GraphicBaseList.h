#pragma once

#include <memory>

#include "studio/grid/CustomObjectList.h"
#include "studio/vector/GraphicsExt.h"

/// The owning list of shapes of a drawing layer or group. `Delete` and `FreeAll` free shapes;
/// `Remove` and `Clear` detach them and hand them back.
class TGraphicBaseList : public TCustomObjectList<TGraphicBase> {
public:
    /// The shape at an index; raises `EListError` outside the list.
    TGraphicBase* GetItem(int index) const { return TCustomObjectList::GetItem(index); }
    /// Removes and frees the shape at an index; an index outside the list does nothing.
    void Delete(int index) {
        if (index >= 0 && index < Count()) TCustomObjectList::Delete(index);
    }
    /// Detaches the shape without freeing it; returns it with its former index (-1 and null when
    /// the list does not hold it).
    std::unique_ptr<TGraphicBase> Remove(const TGraphicBase* shape, int* formerIndex = nullptr);
    /// Frees all shapes and appends a clone of every shape of the source, in order; a missing or
    /// empty source leaves the list as it is.
    void CopyFrom(const TGraphicBaseList* source);
};
