#pragma once

#include <vector>

#include <QByteArray>
#include <QSize>
#include <QString>

class TControlLayer;
class TFrameDataLayer;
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

/// The grid program split by what a grid-program file (.tol) can keep of it: `GridFile` covers
/// what the file of one layer holds (grid and cell size, base-colour count, scan type and every
/// beat in order), `GridBeyondFiles` everything else a movie keeps (the layer count and, per layer,
/// the grid colour, the current flags, where sections begin and end with their level counts, and
/// the wiring). Together they change exactly when `Grid` does, so a .tol save can settle the
/// first of its layer and leave the rest counted as changed.
QByteArray GridFile(const TFrameDataLayer& layer);
/// `GridFile` of every layer, in order.
std::vector<QByteArray> GridFiles(const TFrameDataLayers& layers);
/// What no grid-program file holds; see `GridFile`.
QByteArray GridBeyondFiles(const TFrameDataLayers& layers);

} // namespace DocumentFingerprint
