#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "forge/FrameDataUnit.h"
#include "studio/grid/LineSetup.h"
#include "platform/Stream.h"

// The wiring record is VexoStudio's (studio/grid/FrameDataUnit.h). It is only declared here:
// that header's frame classes share their names with VexoForge's, so the window headers stay
// free of it; sources that read records include it themselves.
class TLineData;

/// VexoForge's wiring: the wiring list of `TLineData` records with the next line number, the
/// wiring display frame, the steps of the wiring dialog and their undo, wiring blocks, wiring
/// moves, the information shown under the mouse and the wiring files (.lnf).
namespace forge {

/// The wiring records in wiring order, held by value.
using TLineList = std::vector<TLineData>;

/// One step of the wiring dialog, kept so that "撤消" in wiring mode can take it back.
struct TWiringStep {
    /// Records in the wiring list before the step.
    int Count = 0;
    /// Next line number before the step.
    int32_t NextLine = 0;
    /// The wiring rectangle the step numbered.
    QRect Rect;
};

/// What the wiring dialog chose for one rectangle (cell order 0-11, `Doubling` records per cell).
using TLineSetup = LineWiring::TLineSetup;

/// Result of one step of the wiring dialog.
enum class TStepResult {
    Done,
    /// Refused whole: the lines would pass the largest line number or the list would grow past
    /// `TWiring::MaxRecords`. Nothing changed.
    TooLarge,
};

/// The wiring state of VexoForge's main window and every operation on it that needs no window.
class TWiring {
public:
    TWiring();
    ~TWiring();
    TWiring(const TWiring&) = delete;
    TWiring& operator=(const TWiring&) = delete;

    /// Largest wiring list a step, a paste or a file may produce (nine million records, about
    /// half a gigabyte). A slip in the dialog (doubling a huge rectangle) cannot exhaust memory.
    static constexpr int MaxRecords = 9000000;

    /// The wiring list.
    TLineList Lines;
    /// Records in the wiring list.
    int Count() const;
    /// The first line number the next wiring step uses.
    int32_t NextLine = 0;
    /// The wiring display frame; none before wiring mode was first entered.
    std::unique_ptr<TFrameData> Display;
    /// Steps of the wiring dialog since wiring mode was entered.
    std::vector<TWiringStep> Steps;
    /// Wiring-block bounds: record indexes and line numbers at "定义线路块" and "结束定义线路块".
    int BlockStart = 0;
    int BlockEnd = 0;
    int32_t BlockStartLine = 0;
    int32_t BlockEndLine = 0;
    /// Copies of the block's records, moved to (0, 0) with lines counted from 0.
    TLineList Clipboard;
    /// Set after a dialog step while "线路连续设置" is ticked: later rectangles are numbered at once.
    bool Continue = false;
    /// The lines of the wiring information of the cell last shown.
    QStringList InfoLines;
    /// Set while the wiring was defined, loaded or imported for the program shown; another
    /// program shown keeps the list but clears this, so the old wiring no longer answers the mouse.
    bool OfShownProgram = false;
    /// Whether mouse moves over the grid show this wiring's information.
    bool AnswersMouse() const { return OfShownProgram && !Lines.empty(); }

    /// The cells of the rectangle (inclusive) in the order 0-11, as (column, row) points; empty
    /// for an empty rectangle or an unknown order.
    static std::vector<QPoint> CellOrder(const QRect& rect, int order);
    /// Lines one cell takes: the sum of the counts of the checked colours.
    static int LinesPerCell(const TLineSetup& setup);
    /// The last line a step would use when numbering starts at `from` ("到" of the dialog):
    /// cells x lines per cell x doubling + from - 1.
    static int64_t RangeEnd(const QRect& rect, const TLineSetup& setup, int64_t from);
    /// Colour of the checked colours on the display frame: red, green, yellow, blue, magenta,
    /// cyan, white, or black for none.
    static TColor IndicatorColor(const TLineSetup& setup);

    /// Entering wiring mode: continue flag off, list emptied, next line 1, a black display frame
    /// of rows x columns (beat 0's size), steps, wiring-block clipboard and bounds cleared.
    void Enter(int rows, int cols);
    /// "线路确认(&O)": the steps are cleared.
    void Confirm();
    /// "线路修改(&P)": the steps are cleared and the list emptied.
    void Discard();

    /// One step of the wiring dialog over `rect`: the step is pushed, then one record per cell
    /// (`Doubling` records while doubling) is appended in the chosen order with lines numbered
    /// from `from`, and the rectangle is painted on the display frame with the indicator colour.
    TStepResult DefineStep(const QRect& rect, const TLineSetup& setup, int32_t from, int baseColors);
    /// "撤消" in wiring mode: takes back the last step (its records and every record added after
    /// them, its line number, its rectangle blackened). False when the stack or the list is empty.
    bool UndoStep();

    /// Every display cell of the rectangle takes the colour (cells outside the frame are skipped).
    void FillRect(const QRect& rect, TColor colour);
    /// Every record's display cell takes its wired primaries by bitwise or.
    void ShowWiredCells();
    /// The display content moves down by `rows` and right by `cols` (cells moved beyond the frame
    /// are dropped, uncovered cells become black); every record with a wired primary moves too.
    void Move(int rows, int cols);

    /// The wiring information of a cell: one line per record at that cell.
    QStringList CellInfo(int row, int col) const;
    /// Text of status panel 6 for the lines of `CellInfo`: the last line, or the undefined text
    /// when there is none, followed by the line total and the last record's cell. The list must
    /// not be empty.
    QString InfoPanel(const QStringList& lines) const;

    /// "定义线路块": the block begins at the list's end; the clipboard is emptied.
    void BeginBlock();
    /// "结束定义线路块": the block ends at the list's end; when it holds records they are copied
    /// to the clipboard relative to the first one. False when nothing was copied.
    bool EndBlock();
    /// Appends the clipboard's records moved by (rows, cols) with lines after the next line
    /// number, shows them on the display frame and advances the next line number by the block's
    /// line span. False (nothing changed) for an empty clipboard or numbers past 32 bits.
    bool PasteBlock(int rows, int cols);

    /// Writes the .lnf form of the list for a grid of the given size and base colours.
    void WriteLnf(TStream& stream, int rows, int cols, int baseColors) const;
    /// The .lnf form followed by the display frame's rows and columns, its cells as raw 32-bit
    /// colour values and the next line number (the file written beside 128-level images).
    void WriteLnfWithFrame(TStream& stream, int rows, int cols, int baseColors) const;
    /// Reads one wiring file for a grid of the given size and base colours and appends its
    /// records to `list`, raising each primary whose first and last lines are both non-zero by
    /// `offset`; `offset` then becomes the last record's last line. Returns the message to show
    /// (caption "错误"), empty on success; a rejected file changes neither `list` nor `offset`.
    static QString LoadWiringFile(TStream& stream, int rows, int cols, int baseColors, TLineList& list,
                                  int32_t& offset);
    /// Takes a loaded list as the wiring (`TakeRecords`) with a black display frame of rows x
    /// columns showing the wired cells.
    void TakeLoaded(TLineList&& list, int rows, int cols);
    /// Takes a list read from a file as the wiring (a chip import's wiring file keeps the display
    /// frame): the next line number after the last record's last line (1 for an empty list), so
    /// the line total counts the file's lines, and the steps cleared.
    void TakeRecords(TLineList&& list);

private:
    void ShowRecord(const TLineData& record);
};

} // namespace forge
