// VexoForge main window: the beat range dialogs, small commands and other windows.
#include "forge/app/MainUnit.h"

namespace forge {

void TMainFrm::BindDialogCommands() {}

} // namespace forge
