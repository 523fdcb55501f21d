// Temporary empty bodies of the point tools until their unit lands; removed in that merge.
#include "studio/vector/Design.h"

// The press, move and release handlers of the arc, Bézier, polyline, node and perspective tools
// ignore their button, modifiers and coordinates, so a gesture with any of these tools changes
// nothing. EndPointEntry is the one member with an effect: it ends point entry by clearing Drawing
// and emptying PointList. PaintPointEntry draws nothing into the bitmap it is given.
void TDesign::ArcPress(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::ArcMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TDesign::ArcRelease(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::BezierPress(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::BezierMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TDesign::BezierRelease(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::PolylinePress(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::PolylineMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TDesign::PolylineRelease(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::NodePress(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::NodeMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TDesign::NodeRelease(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::PerspectivePress(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TDesign::PerspectiveMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TDesign::PerspectiveRelease(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
// Both steps only reset state, so calling this twice, or when no entry is under way, leaves the
// same state as one call.
void TDesign::EndPointEntry() {
    Drawing = false;
    PointList.Clear();
}
void TDesign::PaintPointEntry(TBitmap32&) {}
