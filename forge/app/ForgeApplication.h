#pragma once

#include <QStringList>

#include "platform/ui/VexoApplication.h"

namespace forge {

class TMainFrm;

/// VexoForge's handler of errors that escape an event (`TVexoApplication`): the main window's
/// emergency save and its box (`TMainFrm::HandleException`), as long as the window exists.
TEscapedErrorHandler EmergencySaveHandler(TMainFrm& frm);

/// Opens the program named by the first argument after the program's own name, as "打开文件(&O)"
/// does. A file that is missing, cannot be read or is no program is reported and the window
/// stays as it was; false then, or when no file is named.
bool OpenCommandLine(TMainFrm& frm, const QStringList& arguments);

} // namespace forge
