#pragma once

/// Installs Qt's own Chinese texts (file dialogs' "Look in" and "File name", standard buttons,
/// context menus of edit boxes) into the running application, so that Qt's dialogs read as the
/// rest of the program. They come from Qt's translation folder (Debian: qt6-translations-l10n).
/// Returns whether they were found; without them Qt's dialogs stay English. Safe to call again.
bool InstallQtChineseTexts();

/// Makes Chinese (China) the application's default locale, so that what Qt writes for the user in
/// the default locale (the file dialogs' types, sizes and dates, number boxes) reads as the rest
/// of the program. Numbers keep no thousands separators, as before. Files are written and read
/// without any locale and are not affected.
void UseChineseLocale();
