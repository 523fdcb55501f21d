/*
 * Detaches a shape together with its former index, and refills a list with clones of another
 * list's shapes.
 */
#include "studio/vector/GraphicBaseList.h"

std::unique_ptr<TGraphicBase> TGraphicBaseList::Remove(const TGraphicBase* shape, int* formerIndex) {
    if (formerIndex) *formerIndex = IndexOf(shape);
    return TCustomObjectList::Remove(shape);
}

void TGraphicBaseList::CopyFrom(const TGraphicBaseList* source) {
    // A self-copy returns here, because freeing this list first would empty the source it reads.
    if (!source || source->Count() == 0 || source == this) return;
    FreeAll();
    for (TGraphicBase* shape : *source)
        if (auto copy = shape->Clone()) Add(std::move(copy));
}
