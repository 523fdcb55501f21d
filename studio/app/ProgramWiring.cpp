// The wiring, level-table and chip output commands of the grid-program editor window.
#include "studio/app/ProgramUnit.h"

void TProgramFrm::WiringCommand(const QString&) {}
