// The beat and block commands of the grid-program editor window.
#include "studio/app/ProgramUnit.h"

#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

void TProgramFrm::N2Click() {}
void TProgramFrm::N36Click() {}
void TProgramFrm::OpenFileClick() {}
void TProgramFrm::N37Click() {}
void TProgramFrm::ActionSaveFrameExecute() {}
void TProgramFrm::N5Click() {}
void TProgramFrm::N15Click() {}
void TProgramFrm::N41Click() {}
void TProgramFrm::FrameJiaBeiClick() {}
void TProgramFrm::N33Click() {}
void TProgramFrm::ChangeColorClick() {}
void TProgramFrm::N3Click() {}
void TProgramFrm::N8Click() {}
void TProgramFrm::N12Click() {}
void TProgramFrm::N27Click() {}
void TProgramFrm::N29Click() {}
void TProgramFrm::N18Click() {}
void TProgramFrm::N19Click() {}
void TProgramFrm::RegionCutClick() {}
void TProgramFrm::RowColChangeClick() {}
void TProgramFrm::RowColResizeClick() {}
void TProgramFrm::N20Click() {}
void TProgramFrm::SpeedBDeleteClick() {}
void TProgramFrm::SpeedBDelBlockClick() {}
void TProgramFrm::ToolButtonSaveClick() {}
void TProgramFrm::ToolButton24Click() {}
void TProgramFrm::RunMotionStep(int, int) {}
