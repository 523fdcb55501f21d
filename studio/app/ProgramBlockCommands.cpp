// The beat-range, paste and block-action windows of the grid-program editor and the commands
// that open them.
#include "studio/app/ProgramUnit.h"

void TProgramFrm::ActionCopyExecute() {}
void TProgramFrm::ActionCutExecute() {}
void TProgramFrm::ActionDelExecute() {}
void TProgramFrm::ActionPasteExecute() {}
void TProgramFrm::BlockModeActionExecute() {}
void TProgramFrm::BlockCopyActionExecute() {}
void TProgramFrm::BlockCutActionExecute() {}
void TProgramFrm::BlockPasteActionExecute() {}
void TProgramFrm::BlockCuoWeiActionExecute() {}
void TProgramFrm::BlockClearActionExecute() {}
