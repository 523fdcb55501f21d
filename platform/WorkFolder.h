#pragma once

#include <QString>

/// The private per-user work folder that stands in for the user's temporary folder.
///
/// `<cache>/VexoShow/` (mode 0700) holds one subfolder per running process, named after the
/// process id and a random part, created exclusively on first use and removed at exit. The
/// first call also removes subfolders left by processes that no longer exist.
namespace WorkFolder {

/// This process's own work folder with a trailing '/'; created on first use. Raises
/// `EIOError` when it cannot be created.
QString ProcessFolder();

/// The shared per-user folder above the process folders (`<cache>/VexoShow/`).
QString UserFolder();

/// Removes this process's folder and all it holds (also run at exit).
void RemoveProcessFolder();

/// The per-user data folder for files a program writes "beside itself" (recent files,
/// emergency saves); created on demand, trailing '/'.
QString DataFolder();

} // namespace WorkFolder
