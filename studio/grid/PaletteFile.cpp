/*
 * Builds the palette window's colour library and reads and writes palette files. BaseColors gives
 * a layer's fixed colours, BuildLibrary arranges them in rows by mode, and the index and size
 * helpers map library cells and palette slots to pixels. A .col palette is a run of 11-byte
 * records made by ColBytes and parsed by ReadColBytes, and a text palette is parsed by
 * ReadTextPalette. Loading reports problems in the returned TPaletteRead, while SaveColFile lets
 * write failures raise.
 */
#include "studio/grid/PaletteFile.h"

#include <algorithm>
#include <cstdlib>

#include <QFile>
#include <QFileInfo>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace PaletteFile {

namespace {
const TColor Red = RGBColor(255, 0, 0), Yellow = RGBColor(255, 255, 0), Green = RGBColor(0, 255, 0),
             Cyan = RGBColor(0, 255, 255), Blue = RGBColor(0, 0, 255), Magenta = RGBColor(255, 0, 255),
             White = RGBColor(255, 255, 255), Black = 0;

// One row of `levels` colours from `from` (last column) towards `to` (first column, about):
// channel = from + a * trunc((to - from) / (levels - 1)) with a = levels - 1 - column.
std::vector<TColor> BlendRow(TColor to, TColor from, int levels) {
    std::vector<TColor> row(static_cast<size_t>(levels));
    // BuildLibrary raises levels to at least 2 before calling here, so d is never 0.
    const int d = levels - 1;
    for (int j = 0; j < levels; ++j) {
        const int a = d - j;
        // Each step is truncated before it is multiplied, so column 0 can miss `to`. With to 0,
        // from 255 and levels 5 the step is -63 and column 0 is 255 - 4 * 63 = 3. The last column
        // (a = 0) is always exactly `from`.
        auto ch = [&](int t, int f) { return f + a * ((t - f) / d); };
        row[size_t(j)] = RGBColor(ch(RedOf(to), RedOf(from)), ch(GreenOf(to), GreenOf(from)),
                                  ch(BlueOf(to), BlueOf(from)));
    }
    return row;
}
} // namespace

std::vector<TColor> BaseColors(int baseColorCount, bool gradient) {
    std::vector<TColor> c;
    switch (baseColorCount) {
    case 1:
        c = {Red};
        break;
    case 2:
        c = {Red, Yellow, Green};
        break;
    case 3:
        c = {Red, Yellow, Green, Cyan, Blue, Magenta, White};
        break;
    default:
        return {};
    }
    if (!gradient) c.push_back(Black);
    return c;
}

int PureColorCount(int baseColorCount) {
    return baseColorCount == 3 ? 7 : baseColorCount == 2 ? 3 : baseColorCount == 1 ? 1 : 0;
}

std::vector<std::vector<TColor>> BuildLibrary(const std::vector<TColor>& baseColors, bool gradient,
                                              int levels, TLibraryMode mode, TColor start, TColor end) {
    if (!gradient) return {baseColors};
    levels = std::max(levels, 2);
    const int n = int(baseColors.size());
    std::vector<std::vector<TColor>> lib;
    // Pure: each row fades from its base colour to black, each channel being a * trunc(channel /
    // d); Red at levels 5 gives red values 252, 189, 126, 63, 0.
    if (mode == TLibraryMode::Pure) {
        const int d = levels - 1;
        for (TColor c : baseColors) {
            std::vector<TColor> row(static_cast<size_t>(levels));
            for (int j = 0; j < levels; ++j) {
                const int a = d - j;
                row[size_t(j)] = RGBColor(a * (RedOf(c) / d), a * (GreenOf(c) / d), a * (BlueOf(c) / d));
            }
            lib.push_back(std::move(row));
        }
        return lib;
    }
    // Mix: row c blends from the next base colour at the last column toward colour c at column 0;
    // after the last base colour comes the first.
    for (int c = 0; c < n; ++c) {
        const TColor to = baseColors[size_t(c)];
        const TColor from = baseColors[size_t((c + 1) % n)];
        lib.push_back(BlendRow(to, from, levels));
    }
    // Custom replaces only row 0, with a blend from about `start` to `end`; an empty base list
    // leaves no row to replace.
    if (mode == TLibraryMode::Custom && !lib.empty()) lib[0] = BlendRow(start, end, levels);
    return lib;
}

int ClampLevels(int levels) {
    return std::clamp(levels, MinLevels, MaxLevels);
}

// Indexes the library row-major (row * levels + column), clamps both end cells into the grid and
// returns every colour between them inclusive, walking backwards when the end comes first. With
// levels 4, (column 2, row 0) to (column 1, row 1) gives indexes 2..5.
std::vector<TColor> LibraryRange(const std::vector<std::vector<TColor>>& library, int levels, int startCol,
                                 int startRow, int endCol, int endRow) {
    const int rows = int(library.size());
    if (rows == 0 || levels < 1) return {};
    auto index = [&](int col, int row) {
        return std::clamp(row, 0, rows - 1) * levels + std::clamp(col, 0, levels - 1);
    };
    // Past the end of a short row, such as a normal program's single row, the colour is black.
    auto at = [&](int k) -> TColor {
        const auto& row = library[size_t(k / levels)];
        const size_t col = size_t(k % levels);
        return col < row.size() ? row[col] : 0;
    };
    const int s = index(startCol, startRow), e = index(endCol, endRow);
    std::vector<TColor> out;
    out.reserve(size_t(std::abs(e - s) + 1));
    const int step = s <= e ? 1 : -1;
    for (int k = s;; k += step) {
        out.push_back(at(k));
        if (k == e) break;
    }
    return out;
}

// A negative count deletes nothing; five colours less two from the start keep the old indexes
// 2..4.
void DeleteColours(std::vector<TColor>& palette, int count, bool fromStart) {
    if (count < 0) count = 0;
    if (size_t(count) >= palette.size()) {
        palette.clear();
        return;
    }
    if (fromStart)
        palette.erase(palette.begin(), palette.begin() + count);
    else
        palette.resize(palette.size() - size_t(count));
}

int PaletteSlotWidth(int width, int count) {
    return count > 0 && width > 0 ? width / count : 0;
}

// Slots of at least a pixel give x / w, and the leftover pixels at the right end give -1: with
// width 100 and 3 colours, w = 33 and x = 99 gives -1. When there are more colours than pixels the
// index is proportional and computed in 64 bits: with width 10 and 25 colours, x = 9 gives 22.
int PaletteIndexAt(int x, int width, int count) {
    if (count <= 0 || width <= 0 || x < 0 || x >= width) return -1;
    const int w = PaletteSlotWidth(width, count);
    if (w == 0) return int(int64_t(x) * count / width);
    const int i = x / w;
    return i < count ? i : -1;
}

// Trimmed to whole cells: 7 levels give 7 * 91 = 637 pixels wide.
TLibrarySize LibrarySize(int levels, int rows, bool gradient) {
    TLibrarySize size{640, 129};
    if (gradient && levels > 0) size.Width = levels * (640 / levels);
    if (rows > 0) size.Height = rows * (129 / rows);
    return size;
}

// Clamping sends the trimmed edge to the last cell: height 129 over 7 rows gives h = 18, and y =
// 128 lands in row 6.
TLibraryCell LibraryCellAt(int x, int y, int width, int height, int rows, int levels) {
    TLibraryCell cell{0, 0};
    if (rows > 0) {
        const int h = std::max(height / rows, 1);
        cell.Row = std::clamp(y / h, 0, rows - 1);
    }
    if (levels > 0) {
        const int w = std::max(width / levels, 1);
        cell.Col = std::clamp(x / w, 0, levels - 1);
    }
    return cell;
}

// Record i starts at byte 11i. It holds the index in bytes 0..3, 1 in byte 4 as the length of the
// one-character kind text at byte 5, 0 in byte 6 and the colour in bytes 7..10, with numbers
// little-endian.
std::vector<uint8_t> ColBytes(const std::vector<TColor>& colours, bool gradient) {
    std::vector<uint8_t> out(colours.size() * 11);
    for (size_t i = 0; i < colours.size(); ++i) {
        uint8_t* r = out.data() + i * 11;
        ByteOrder::StoreLE32(r, uint32_t(i + 1));
        r[4] = 1;
        r[5] = gradient ? '1' : '0';
        r[6] = 0;
        ByteOrder::StoreLE32(r + 7, colours[i]);
    }
    return out;
}

void SaveColFile(const QString& fileName, const std::vector<TColor>& colours, bool gradient) {
    const std::vector<uint8_t> bytes = ColBytes(colours, gradient);
    TSafeFileStream f(fileName);
    f.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    f.Commit();
}

TPaletteRead ReadColBytes(const std::vector<uint8_t>& bytes, bool gradientProgram) {
    TPaletteRead r;
    // Only whole records count, so 25 bytes give 2 colours; the index field and byte 6 are not
    // checked.
    const size_t n = bytes.size() / 11;
    r.Colours.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* rec = bytes.data() + i * 11;
        // The kind is a one-character text "1" for a gradient palette.
        if (!gradientProgram && rec[4] == 1 && rec[5] == '1') {
            r.Error = QStringLiteral("调色盘颜色为渐变色不可调用");
            r.ErrorLine = int(i);
            return r;
        }
        r.Colours[i] = ByteOrder::LoadLE32(rec + 7);
    }
    return r;
}

namespace {
TPaletteRead ReadFileBytes(const QString& fileName, std::vector<uint8_t>& bytes) {
    TPaletteRead r;
    std::unique_ptr<QFile> f;
    try {
        f = OpenReadDevice(fileName);
    } catch (const EFOpenError& e) {
        r.Error = e.Message();
        return r;
    }
    // The limit is MaxPaletteColours records of 11 bytes, and it applies to text palettes as well.
    if (f->size() > qint64(MaxPaletteColours) * 11) {
        r.Error = QStringLiteral("文件格式错误");
        return r;
    }
    const QByteArray b = f->readAll();
    bytes.assign(b.begin(), b.end());
    return r;
}
} // namespace

TPaletteRead LoadColFile(const QString& fileName, bool gradientProgram) {
    std::vector<uint8_t> bytes;
    TPaletteRead r = ReadFileBytes(fileName, bytes);
    if (!r.Ok()) return r;
    return ReadColBytes(bytes, gradientProgram);
}

TPaletteRead ReadTextPalette(const QStringList& lines) {
    TPaletteRead r;
    r.Colours.assign(size_t(lines.size()), 0);
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming drops spaces and a leftover carriage return; ErrorLine is 0-based while the
        // message counts lines from 1.
        const QString line = lines[i].trimmed();
        if (line.size() != 6) {
            r.Error = QStringLiteral("在第%1行应是红绿蓝三种颜色").arg(i + 1);
            r.ErrorLine = i;
            return r;
        }
        const QString up = line.toUpper();
        int v[3] = {0, 0, 0};
        for (int k = 0; k < 6; ++k) {
            const QChar ch = up[k];
            int d;
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                d = ch.unicode() - '0';
            else if (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'))
                d = ch.unicode() - 'A' + 10;
            else {
                r.Error = QStringLiteral("在第%1行非法字符%2").arg(i + 1).arg(ch);
                r.ErrorLine = i;
                return r;
            }
            v[k / 2] = v[k / 2] * 16 + d;
        }
        // Each pair is a hexadecimal level, and a non-zero level v is stored as (2v + 1) mod 256,
        // so "7F0001" gives channels 255, 0 and 3, and 0x80 wraps to 1.
        auto stored = [](int level) { return level == 0 ? 0 : (2 * level + 1) % 256; };
        r.Colours[size_t(i)] = RGBColor(stored(v[0]), stored(v[1]), stored(v[2]));
    }
    return r;
}

TPaletteRead LoadTextFile(const QString& fileName) {
    std::vector<uint8_t> bytes;
    TPaletteRead r = ReadFileBytes(fileName, bytes);
    if (!r.Ok()) return r;
    QString text =
        QString::fromLocal8Bit(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return ReadTextPalette(lines);
}

} // namespace PaletteFile
