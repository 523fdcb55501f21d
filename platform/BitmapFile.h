#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImageReader>
#include <QString>

class QFile;

/// Checks the size a stored bitmap file (.bmp bytes kept inside a movie) announces before it is
/// decoded, so that a damaged or hostile header cannot make the decoder allocate a huge image.
/// Throws `EFormatError` when the bytes are no bitmap file, a side is above `maxSide` or the
/// area above `maxPixels`.
void CheckBitmapFile(const std::vector<uint8_t>& data, int64_t maxSide, int64_t maxPixels);

/// The sides a picture announces before it is decoded; negative when it does not say.
struct TClaimedSize {
    int64_t Width = -1;
    int64_t Height = -1;
    bool Known() const { return Width >= 0 && Height >= 0; }
    int64_t Pixels() const { return Width * Height; }
};

/// The sides a bitmap file's header stores, whichever way its rows run (a negative height is a
/// picture stored top down); unknown when the bytes are no bitmap file.
TClaimedSize BitmapFileSize(const uint8_t* data, size_t size);

/// The image reader of a picture file, over the file opened as every file is (`OpenReadDevice`:
/// without waiting, an ordinary file only). A file that is missing, cannot be read or is not an
/// ordinary file raises `EFOpenError` when the reader is made, before any byte is read. The
/// format is found from the bytes, or else from the name's suffix, as a reader given the name
/// would find it.
class TPictureReader : public QImageReader {
public:
    explicit TPictureReader(const QString& file);
    ~TPictureReader();
    TPictureReader(const TPictureReader&) = delete;
    TPictureReader& operator=(const TPictureReader&) = delete;

private:
    std::unique_ptr<QFile> File;
};

/// The sides a picture file announces: a bitmap file's stored sides (the image reader calls a
/// top-down bitmap's size invalid, and would decode it unchecked), otherwise what the image
/// reader reports; unknown when neither tells. The reader can read the picture afterwards.
TClaimedSize ClaimedPictureSize(TPictureReader& reader);
/// The same of a file; unknown also when the file cannot be opened.
TClaimedSize ClaimedPictureSize(const QString& file);
