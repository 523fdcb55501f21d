/*
 * Raises the out-of-range error that every index check of the owning list shares.
 */
#include "studio/grid/CustomObjectList.h"

#include <string>

void RaiseListIndexError(int index, int count) {
    // For index 5 in a list of 3 the message ends "(5), count 3".
    throw EListError("List index out of bounds (" + std::to_string(index) + "), count " +
                     std::to_string(count));
}
