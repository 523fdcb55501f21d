#pragma once

#include <functional>

#include <QWidget>

/// Runs `then` from the event loop once the window is on the screen: after its first exposure,
/// with the window system's pending events (the placement, a maximisation) handled before, so a
/// message box it shows is centred on the window where the user sees it. A window already shown
/// runs it at the next turn of the loop; a window destroyed before never runs it. While a modal
/// dialog or a pop-up menu is open (a command the user started first) the work waits for it.
void RunWhenShown(QWidget* window, std::function<void()> then);
