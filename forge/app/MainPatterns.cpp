// VexoForge main window: the automatic patterns and whole-program transforms.
#include "forge/app/MainUnit.h"

namespace forge {

void TMainFrm::BindPatternCommands() {}

} // namespace forge
