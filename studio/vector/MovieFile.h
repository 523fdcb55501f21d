#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "platform/HostUi.h"
#include "platform/Stream.h"

class TBitmap32;
class TControlLayer;
class TFrameDataLayers;
class TLayer;
struct TLayerCollection;
class TQVXCompressStream;

/// The movie file (.ctl): the document of VexoStudio. Six signature bytes 'Q' 0 'V' 0 'X' and a
/// version byte, then a body: version 6 (written and read) holds the drawing layers in the
/// version-6 shape form, every grid layer and the attached music file, as one zlib stream;
/// versions 1 and 3 (read only, and version 1 written by `SaveToFileV1`) hold the legacy body: one
/// grid of 12-bit beats and the drawing in the legacy shape form.
///
/// A movie object is made for one load or save; it owns none of the objects bound to it.
///
/// Reading is all or nothing: the body is inflated as it is read (never held whole) into new
/// drawing and grid layers, and only a body read to its end replaces the bound control layer's
/// drawing layers and the bound grid layers (`OnBeforeReplace` runs just before). A refused
/// signature shows "文件格式错误" through `Ui` and returns false; a damaged or short body raises
/// `EFormatError` / `EReadError` with the reason, and so does a stored canvas the designer cannot
/// make (`MovieCanvas`: never cut to fit) or a body that unpacks beyond `MaxPlainBody`. In every
/// such case the document is left as it was and no music file of the movie is left behind. Other
/// failures of the attached file (the last part of a version-6 body) are ignored: the movie still
/// counts as loaded.
///
/// Writing goes through a temporary file renamed over the target, so a failed save leaves the
/// previous file in place. The attached file is read and written in pieces.
///
/// The designer window's "打开": bind `ControlLayer`, `GridLayers`, `LayerCollection`,
/// `CanvasBitmap`, `Ui` and `OnBeforeReplace` (empty the selection), call
/// `LoadFromFile(path, true)`; on true take `Width` × `Height` as the canvas and `AttachedFile` as
/// the music path; show a raised error's `Message()`. "保存文件" / "另存文件": bind `ControlLayer`,
/// `GridLayers`, set `Width`, `Height` and `AttachedFile` (the music path), call `SaveToFile`.
class TMovieFile {
public:
    TMovieFile() = default;
    TMovieFile(const TMovieFile&) = delete;
    TMovieFile& operator=(const TMovieFile&) = delete;

    /// Canvas size; 800 × 600 after a refused file or a version-6 body without drawing layers.
    int32_t Height = 0;
    int32_t Width = 0;
    /// The document's grid layers (not owned).
    TFrameDataLayers* GridLayers = nullptr;
    /// 1 when the body carries an attached file.
    uint8_t HasAttachedFile = 0;
    /// The image view's scale and shift, handed to every shape read (not owned).
    TLayerCollection* LayerCollection = nullptr;
    /// The designer's drawing layers (not owned).
    TControlLayer* ControlLayer = nullptr;
    /// Full path of the attached file; after a load, the extracted copy in the work folder.
    QString AttachedFile;
    /// Left, top, right, bottom as stored; the legacy writer stores the drawing's bounds.
    int32_t Bounds[4] = {0, 0, 0, 0};
    /// Every shape read from a version-6 body draws on it (not owned).
    TBitmap32* CanvasBitmap = nullptr;

    /// Message boxes and the busy cursor (not owned); none are shown when null.
    HostUi* Ui = nullptr;
    /// Called once a body was read whole, just before the bound document is replaced (the designer
    /// empties its selection there, since the shapes it holds are about to go).
    std::function<void()> OnBeforeReplace;

    /// Reads six bytes: 1, 3 or 6 for the signatures of those versions, -1 for version 0, any other
    /// bytes or a stream shorter than six bytes.
    static int ReadSignature(TStream& stream);

    /// Reads a movie file (writers are kept away while it is open). False, with the message
    /// "文件格式错误", when the signature is refused; true when the document was replaced. Errors of
    /// the body are raised (see the class comment).
    bool LoadFromFile(const QString& path, bool withAttachedFile);
    /// The same on a memory stream positioned at the signature.
    bool LoadFromStream(TMemoryStream& stream, bool withAttachedFile);
    /// Reads a legacy body from the stream's position: with `noLength` false (version 1) an int32
    /// length comes first. The stream's remaining bytes are the zlib stream.
    void ReadBodyV1(TStream& stream, bool noLength);
    /// Reads a version-6 body (one zlib stream) from the stream's position.
    void ReadBodyV6(TStream& stream, bool withAttachedFile);

    /// Writes a version-6 file.
    void SaveToFile(const QString& path);
    /// Writes the version-6 body as one zlib stream (fastest level) at the stream's position.
    void WriteBody(TStream& stream);
    /// Writes a version-1 file: signature, int32 length of the legacy body, the body deflated.
    void SaveToFileV1(const QString& path);
    /// Writes the plain legacy body (not compressed) at the memory stream's position.
    void WriteBodyV1(TMemoryStream& stream);

    /// Largest body a movie may unpack to, drawing, grid layers and attached music together: far
    /// beyond any real movie. A body that unpacks to more is refused (`TooLargeText`) by the
    /// readers of every version, before any of its music is taken, and a save that would write
    /// one is refused.
    static constexpr int64_t MaxPlainBody = int64_t(1) << 30;
    /// The refusal of a body larger than `MaxPlainBody`.
    static QString TooLargeText();

private:
    // What a body read produced; it replaces the bound document only when the body was read whole.
    struct TReadResult;

    void ReadLegacy(TStream& body, TReadResult& out);
    void ReadV6(TStream& body, bool withAttachedFile, TReadResult& out);
    // The attached-file part: its stored length is checked against the bound whether or not the
    // file is asked for; when it is, the data is inflated into the work folder piece by piece.
    void ReadAttachedFile(TStream& body, bool withAttachedFile, TReadResult& out);
    // Writes the attached-file part of the body.
    void WriteAttachedFile(TQVXCompressStream& body);
    void Replace(TReadResult& read);
    void Refuse();
    bool Dispatch(TStream& stream, bool withAttachedFile);
    void RequireBindings() const;
};
