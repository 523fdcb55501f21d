#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QFont>
#include <QRect>
#include <QString>

#include "studio/vector/GraphicsExt.h"

/// A text shape: the outlines of typed glyphs kept as a typed path, one path point type per point
/// (6 move to, 2 line to, 3 line to and close, 4 Bezier point in triples, 5 last point of a triple
/// that closes the figure). It holds outlines, not characters or a font.
class TFontGraphic : public TGraphicBase {
public:
    explicit TFontGraphic(TLayerCollection* layerCollection = nullptr);
    ~TFontGraphic() override;

    std::vector<uint8_t> PointTypes;
    /// The points in own coordinates, the box starting at (0, 0).
    TInterPoints Points;

    void Assign(const TGraphicBase& source) override;
    std::unique_ptr<TGraphicBase> Clone() const override;
    /// Inside a glyph's outline (alternate fill: the hole of an "O" is outside).
    bool HitTest(int x, int y) override;
    void DrawPath(QPainterPath& path) override;
    /// Filled: the glyphs in the colour; otherwise their outlines.
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    /// The box of the outline's area (no minimum size).
    void GetBounds(TFixedRect& rect) override;
    void AddToPolygon(TArrayOfArrayOfFixedPoint& polygon) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void LoadOldBody(TStream& stream) override;
    void SaveOldRecord(TStream& stream) override;
    void Normalize() override { Points.Normalize(); }
    void TakeExactPoints(const TGraphicBase& source) override;

    /// A legacy typed-path record (type code 8): the outline record skipped, then int32 n, n whole
    /// pixel points and n type bytes. The shape takes type code 10.
    void ReadLegacyPath(TStream& stream);
    /// `Points` := the integer points × 65536.
    void SetIntPoints(const TArrayOfPoint& points) { Points.SetIntPoints(points); }
    void SetPointTypes(const std::vector<uint8_t>& types) { PointTypes = types; }
    /// Canvas points and their types become the shape's path: the box of the outline's area moves to
    /// `Position`, the points into the box, the pivot to its centre.
    void SetCanvasPath(const TArrayOfFixedPoint& points, const std::vector<uint8_t>& types);

    /// The area (alternate fill) of integer points replayed with their types, as a pixel region's
    /// bounding box; empty for no area. The pixels are the platform's polygon region's, found
    /// scan line by scan line without building the region, whose cost would grow with the square
    /// of its rectangles.
    static QRect PathRegionBox(const TArrayOfPoint& points, const std::vector<uint8_t>& types);
    /// Whether that area holds the pixel (what a hit test asks).
    static bool PathRegionContains(const TArrayOfPoint& points, const std::vector<uint8_t>& types, QPoint p);
    /// While one lives, the legacy outlines read on this thread share one budget of scan-line work
    /// for finding their areas (one file's read), the points their curves may flatten into
    /// included: an outline beyond what is left, like one beyond `MaxFillRows` alone, counts as
    /// its polygon's box, found without flattening it. Only the shape's frame (position, size,
    /// pivot) comes from that box, so an untransformed outline draws the same pixels either way.
    /// The legacy groups read in it take their box once too (`TGroup::GetBounds`).
    class TReadBudget {
    public:
        TReadBudget();
        ~TReadBudget();
        TReadBudget(const TReadBudget&) = delete;
        TReadBudget& operator=(const TReadBudget&) = delete;
        /// Scan-line work one file's outlines may take, about a quarter of a second.
        static constexpr int64_t MaxFileRows = int64_t(1) << 24;
        /// What is left.
        int64_t Left = MaxFileRows;
        /// The number of the read under way on this thread (each budget made has its own); 0 when
        /// none is.
        static uint64_t CurrentRead();

    private:
        uint64_t Read;
        TReadBudget* Outer;
    };
    /// Scan-line work (lines crossed, counted once per edge) one outline's area may take.
    static constexpr int64_t MaxFillRows = int64_t(1) << 22;

    /// The outlines of a text in a font as integer points and path point types, the baseline of the
    /// first line at y = 0 and the text starting at x = 0.
    static void TextOutline(const QString& text, const QFont& font, TArrayOfPoint& points,
                            std::vector<uint8_t>& types);

private:
    /// The last bounds found, with the canvas matrix and the path they were found for. Finding an
    /// outline's area scans its lines, and groups ask their members again at every level of
    /// nesting (a legacy group takes its frame from them): the same path in the same place is
    /// scanned once.
    struct TBoundsMemo {
        bool Valid = false;
        TFloatMatrix Matrix{};
        TArrayOfFixedPoint Points;
        std::vector<uint8_t> Types;
        TFixedRect Rect;
    };
    TBoundsMemo Bounds;
};

/// A region as the platform's region data block: a 32-byte header (size 32, type 1, rectangle
/// count, byte size of the rectangles, bounding rectangle) and the rectangles, each as left, top,
/// right, bottom (int32, right and bottom exclusive).
std::vector<uint8_t> RegionData(const QRegion& region);
