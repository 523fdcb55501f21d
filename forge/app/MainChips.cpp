// VexoForge main window: the chip output and chip import commands.
#include "forge/app/MainUnit.h"

namespace forge {

void TMainFrm::BindChipCommands() {}

} // namespace forge
