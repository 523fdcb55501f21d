#pragma once

/// Installs Qt's own Chinese texts (file dialogs' "Look in" and "File name", standard buttons,
/// context menus of edit boxes) into the running application, so that Qt's dialogs read as the
/// rest of the program. They come from Qt's translation folder (Debian: qt6-translations-l10n).
/// Returns whether they were found; without them Qt's dialogs stay English. Safe to call again.
bool InstallQtChineseTexts();
