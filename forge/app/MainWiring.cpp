// VexoForge main window: the wiring commands.
#include "forge/app/MainUnit.h"

namespace forge {

void TMainFrm::BindWiringCommands() {}

} // namespace forge
