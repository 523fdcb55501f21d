#pragma once

#include <optional>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QPoint>

/// One picture of a program cursor with its hot spot.
struct TCursorImage {
    QImage Image;
    QPoint HotSpot;
};

/// A cursor group of the program: one plain picture, or a plain one and a richer one (colour with
/// alpha) second.
struct TCursorGroup {
    std::vector<TCursorImage> Images;
};

/// The program's own cursor groups by number (247 … 398); numbers without a group give nothing.
/// The pictures are drawn once, on first use.
const TCursorGroup* FindCursorGroup(int id);

/// The cursor of group `id`: its second picture when `preferSecond` and the group has two, else
/// its first; nothing when the group does not exist or has no picture.
std::optional<QCursor> LoadProgramCursor(int id, bool preferSecond);

/// Registers every program cursor as the screen cursor of its own number, in ascending order.
void RegisterProgramCursors();

/// Counts a start of the cursor unit; the first one registers the cursors.
void InitProgramCursors();
/// Counts a start back; registered cursors stay.
void FinalizeProgramCursors();

/// The screen cursor with this number: the registered one, or the default arrow.
QCursor ScreenCursor(int id);
/// Whether the screen cursor with this number is one of the program's own.
bool HasScreenCursor(int id);
/// Sets the screen cursor with this number; nothing leaves it at the default.
void SetScreenCursor(int id, const std::optional<QCursor>& cursor);

/// The numbers of all program cursors, ascending.
const std::vector<int>& ProgramCursorIds();
