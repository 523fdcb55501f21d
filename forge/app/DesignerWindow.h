#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

/// Finding the running animation designer (VexoStudio's designer window) among the desktop's
/// windows and bringing it to the front, for "动画制作".
namespace forge {

/// True for the titles VexoStudio gives its designer window: "MainFrm" while no movie is open,
/// "动画设计[file]" once one is.
bool IsDesignerTitle(const QString& title);

/// A top-level window of the desktop: its id and its title.
struct TDesktopWindow {
    uint32_t Id = 0;
    QString Title;
};

/// The first window, in the given order, whose title is the designer's; 0 when there is none.
uint32_t FindDesignerWindow(const std::vector<TDesktopWindow>& windows);

/// Under X11: reads the window manager's list of client windows (_NET_CLIENT_LIST on the root
/// window) of the display (`display`, or $DISPLAY when empty), and asks the window manager to
/// activate the designer's window (the _NET_ACTIVE_WINDOW request, as a pager does on the
/// user's behalf), which also brings it back from being minimised. False when there is no X11
/// display, no client list or no designer window among its clients.
bool RaiseDesignerWindowX11(const QByteArray& display = {});

/// `RaiseDesignerWindowX11` when this program runs on X11; false elsewhere: under Wayland no
/// program may look up or raise another program's windows.
bool RaiseDesignerWindow();

} // namespace forge
