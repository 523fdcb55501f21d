#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class TControlLayer;
class TFrameDataLayers;

/// Fingerprints of the two halves of VexoStudio's document, taken over the bytes that a movie
/// save stores of them: the drawing (its layers and shapes, the canvas size and the attached music
/// path) and the grid program (every grid layer with its sections, beats and wiring). Two equal
/// fingerprints mean that nothing a save keeps has changed, whatever edits, undos and redos came
/// in between; the selection, the view's scale and scroll and the current beat are not part of
/// them. The windows keep the fingerprint of the last open, save or new and compare it with the
/// present one before they drop a document.
namespace DocumentFingerprint {

/// The drawing's fingerprint.
QByteArray Drawing(TControlLayer& control, QSize canvas, const QString& musicPath);
/// The grid program's fingerprint.
QByteArray Grid(const TFrameDataLayers& layers);

} // namespace DocumentFingerprint
