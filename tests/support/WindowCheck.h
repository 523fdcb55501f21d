#pragma once

#include <QPoint>
#include <QStringList>

#include <functional>
#include <string>

class QImage;
class QLineEdit;
class QTabWidget;
class QWidget;

/// Checks of a shown window's layout.
namespace WindowCheck {

/// Shows the window, lets it lay itself out and names every shown control that is not wholly
/// inside it or smaller than the least size it can be drawn at (its minimum size hint): the
/// controls a user would see cut off, one a line; empty when there is none. Controls inside
/// scroll areas are left out; they scroll.
std::string CutControls(QWidget& window);

/// The placeholder an empty line edit shows, as it paints it: elided ("…") to its text area, the
/// style's contents rectangle less the text margins and two pixels each side.
QString ShownPlaceholder(const QLineEdit& edit);

/// The edges ("left", "right", "top", "bottom") of a rectangle outline that are not seen: an
/// outline drawn between the grid lines at view pixels `topLeft` and `bottomRight` marks some
/// pixel next to each line, away from the corners, with a clear change of colour from `before`.
QStringList UnseenEdges(const QImage& before, const QImage& after, QPoint topLeft, QPoint bottomRight);

/// The captions of the tabs of `tabs` that its tab bar or the shown `window` does not show whole
/// (reached only through the bar's scroll arrows); empty when every tab is seen.
QStringList HiddenTabs(const QWidget& window, const QTabWidget& tabs);

/// The least width a window needs to show `title` whole in its title bar: the title in the
/// application's font made bold, and room for the close button and the margins.
int TitleBarWidth(const QString& title);

/// Gives `widget` its own font at `points`; 0 leaves its font as it is.
void SetPointSize(QWidget& widget, int points);

/// Checks a program's answer to a folder named on its command line: `open` (the program's
/// command-line open of `folder`) waits until `window` is shown, returns false, and the message box
/// it raises says the name is a folder and stands centred over the window.
void ExpectFolderRefusedOverWindow(QWidget& window, const QString& folder, const std::function<bool()>& open);

} // namespace WindowCheck
