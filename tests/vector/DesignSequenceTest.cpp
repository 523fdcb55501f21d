// Randomised sequences of the designer's real operations, checked on the document itself: the
// version-6 body the movie writer produces. After every step the drawing written out must read
// back into the same bytes; an undo of a step gives back exactly the bytes before it, a redo those
// after it, as long as nothing the records do not describe happened in between.
//
// Fixed seeds run with the other tests. Longer runs: VEXO_DESIGN_SEQUENCE="seed:steps[,seed:steps]"
// (for example "12345:100000"). A failure prints the shortest sequence of steps that still fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include "platform/ScriptedHostUi.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/Design.h"
#include "studio/vector/DesignCommands.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/LEDGraphic.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/RubberBand.h"
#include "tests/vector/FakeDesignView.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

/// One step: an operation and the raw numbers it picks its targets and values from. The numbers
/// are read against the document as it stands, so any sub-sequence of steps still runs.
struct TStep {
    int Op = 0;
    uint32_t A = 0, B = 0, C = 0, D = 0;
};

enum TOp {
    opDrawBox,
    opDrawArc,
    opDrawPoints,
    opAddText,
    opAddPicture,
    opAddPanel,
    opSelectOne,
    opToggleOne,
    opSelectAll,
    opInvert,
    opClearSelection,
    opFrameMove,
    opFrameHandle,
    opRotatePage,
    opMovePage,
    opKeyMove,
    opKeyResize,
    opGroup,
    opUngroup,
    opBeginPerspective,
    opPerspectiveCorner,
    opApplyPerspective,
    opCancelPerspective,
    opPointerMode,
    opDelete,
    opCut,
    opCopy,
    opPaste,
    opMoveCopies,
    opRotateCopies,
    opConcentric,
    opMirrorCopies,
    opMirror,
    opMapCells,
    opNewLayer,
    opSelectLayer,
    opDeleteLayer,
    opMoveLayer,
    opMergeLayer,
    opMakeMask,
    opRemoveMask,
    opLightStrip,
    opAlphaPictures,
    opColour,
    opGridLayerDeleted,
    opArrange,
    opSizePage,
    opGroupMixed,
    opLineDrag,
    opAlign,
    opUndo,
    opRedo,
    opCount
};

const char* OpName(int op) {
    static const char* names[] = {
        "draw box",        "draw arc",          "draw points",      "add text",       "add picture",
        "add LED panel",   "select one",        "toggle one",       "select all",     "invert selection",
        "clear selection", "frame move",        "frame handle",     "rotate page",    "move page",
        "key move",        "key resize",        "group",            "ungroup",        "begin perspective",
        "perspective corner", "apply perspective", "cancel perspective", "pointer mode", "delete",
        "cut",             "copy",              "paste",            "move copies",    "rotate copies",
        "concentric copies", "mirror copies",   "mirror",           "map to cells",   "new layer",
        "select layer",    "delete layer",      "move layer",       "merge layer",    "make mask",
        "remove mask",     "light strip",       "alpha pictures",   "colour",         "grid layer deleted",
        "arrange",         "size page",       "group mixed",      "line drag",      "align",
        "undo",            "redo"};
    static_assert(sizeof names / sizeof names[0] == opCount);
    return names[op];
}

std::string Describe(const TStep& s) {
    std::ostringstream out;
    out << OpName(s.Op) << " (" << s.A << ", " << s.B << ", " << s.C << ", " << s.D << ")";
    return out.str();
}

/// An undo or redo entry of the model: the document bytes the record should give back, or none
/// when something the records do not describe happened since it was taken.
struct TEntry {
    Bytes Expected;
    bool Known = false;
};

/// A shared picture file for the picture imports.
const QString& PictureFile() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        QImage image(24, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                image.setPixel(x, y, qRgba(x * 10, y * 15, 200, x < 4 ? 0 : 255));
        path = dir.path() + "/pic.png";
        image.save(path);
    }
    return path;
}

/// Every shape of a list, members of groups and perspective groups included.
void Walk(TGraphicBase* shape, const std::function<void(TGraphicBase*)>& visit) {
    visit(shape);
    if (auto* group = dynamic_cast<TGroup*>(shape))
        for (TGraphicBase* child : group->Children)
            Walk(child, visit);
    if (auto* wrap = dynamic_cast<TProjectiveGroup*>(shape))
        for (TGraphicBase* member : wrap->Members)
            Walk(member, visit);
}

/// Undos and redos whose result was compared with the exact bytes expected (for the long runs' summary).
long ExactChecks = 0;

class TSequence {
public:
    TSequence() {
        View.Collection = {1, 1, 0, 0};
        D.SetView(&View);
        D.NewDrawing();
        Grid.Reset();
        Grid.Add(std::make_unique<TFrameDataLayer>());
        Grid.Add(std::make_unique<TFrameDataLayer>());
    }

    /// Runs the steps; returns the index of the first failing step (or -1) and the reason.
    int Run(const std::vector<TStep>& steps, std::string& why) {
        for (size_t i = 0; i < steps.size(); ++i) {
            why = Step(steps[i]);
            if (!why.empty()) return int(i);
        }
        return -1;
    }

private:
    ScriptedHostUi Ui;
    TFakeDesignView View{{800, 600}, {800, 600}};
    TDesign D{&Ui};
    TFrameDataLayers Grid;
    std::deque<TEntry> UndoModel, RedoModel;
    TBitmap32 ReopenMask{800, 600}, ReopenCanvas{800, 600};

    // ---- the document as bytes

    Bytes Body(TControlLayer* control, TFrameDataLayers* grid) {
        TMovieFile movie;
        movie.ControlLayer = control;
        movie.GridLayers = grid;
        movie.Width = 800;
        movie.Height = 600;
        TMemoryStream out;
        movie.WriteBody(out);
        return out.Data();
    }
    Bytes Body() { return Body(D.GetControlLayer(), &Grid); }

    // The body read into a fresh document and written again. The two bitmaps the reader needs
    // are made once: filling fresh ones on every step would take most of a long run's time.
    Bytes Reopened(const Bytes& body, std::vector<bool>* masks = nullptr) {
        TLayerCollection collection;
        TControlLayer control(&collection);
        control.MaskBitmap = &ReopenMask;
        TFrameDataLayers grid;
        TMovieFile movie;
        movie.ControlLayer = &control;
        movie.GridLayers = &grid;
        movie.LayerCollection = &collection;
        movie.CanvasBitmap = &ReopenCanvas;
        TMemoryStream in(body);
        movie.ReadBodyV6(in, false);
        if (masks)
            for (int l = 0; l < control.GetCount(); ++l)
                masks->push_back(control.GetLayer(l)->MaskShape != nullptr);
        return Body(&control, &grid);
    }

    // ---- picking targets

    TLayer* Layer() { return D.GetCurrentLayer(); }
    TGraphicBase* PickShape(uint32_t n) {
        TLayer* layer = Layer();
        if (!layer || layer->GetCount() == 0) return nullptr;
        return layer->GetItem(int(n % uint32_t(layer->GetCount())));
    }
    static int Coord(uint32_t n, int range) { return int(n % uint32_t(range)); }

    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = None) {
        D.MouseMove(Qt::NoButton, mods, from.x(), from.y());
        D.MouseDown(Qt::LeftButton, mods, from.x(), from.y());
        D.MouseMove(Qt::LeftButton, mods, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        D.MouseMove(Qt::LeftButton, mods, to.x(), to.y());
        D.MouseUp(Qt::LeftButton, mods, to.x(), to.y());
    }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        D.MouseMove(Qt::NoButton, None, p.x(), p.y());
        D.MouseDown(button, None, p.x(), p.y());
        D.MouseUp(button, None, p.x(), p.y());
    }
    // The centre of the selection frame on the view.
    QPoint FrameCentre() {
        TRubberBandHelper* frame = D.GetRubberBand();
        const QPoint a = frame->HandlePoint(fzTopLeft), b = frame->HandlePoint(fzBottomRight);
        return (a + b) / 2;
    }
    void Pointer() {
        if (D.GetEditMode() != emPointer) D.SetEditMode(emPointer);
    }

    // ---- one step

    /// Runs one step. `exact` says whether the engine's single new record (if it made exactly one)
    /// describes the whole change, so that undoing it must give back the bytes before.
    std::string Step(const TStep& s) {
        const Bytes before = Body();
        Design::TUndoHelper& undoStack = D.GetUndoStack();
        const int undoBefore = undoStack.GetCount();
        const int redoBefore = D.GetRedoStack().GetCount();
        const Design::TUndo* newestBefore = undoBefore ? undoStack.List.GetItem(undoBefore - 1) : nullptr;
        if (s.Op == opUndo || s.Op == opRedo) return UndoStep(s.Op == opUndo, before);
        bool exact = true;
        Do(s, exact);

        const Bytes after = Body();
        const int undoAfter = undoStack.GetCount();
        // Stacks that shrank were emptied (their records named layers that moved or went).
        const bool cleared = undoAfter < undoBefore || D.GetRedoStack().GetCount() < redoBefore;
        if (cleared) {
            UndoModel.clear();
            RedoModel.clear();
        }
        // Records the step made; a full stack stays full, so its newest record tells.
        int made = undoAfter - (cleared ? 0 : undoBefore);
        if (!cleared && made == 0 && undoAfter > 0 && undoStack.List.GetItem(undoAfter - 1) != newestBefore)
            made = exact ? 1 : 2;
        // A new record empties the redo stack.
        if (made > 0) RedoModel.clear();
        if (made == 1 && exact) {
            Push(UndoModel, {before, true});
        } else {
            if (after != before || made > 0) {
                ForgetAll(UndoModel);
                ForgetAll(RedoModel);
            }
            for (int i = 0; i < made; ++i)
                Push(UndoModel, {});
        }
        if (int(UndoModel.size()) != undoAfter)
            return "the model counts " + std::to_string(UndoModel.size()) + " undo records, the engine " +
                   std::to_string(undoAfter);
        if (int(RedoModel.size()) != D.GetRedoStack().GetCount())
            return "the model counts " + std::to_string(RedoModel.size()) + " redo records, the engine " +
                   std::to_string(D.GetRedoStack().GetCount());
        return Check(after);
    }

    static void Push(std::deque<TEntry>& stack, TEntry entry) {
        if (stack.size() > 10) stack.pop_front();
        stack.push_back(std::move(entry));
    }
    static void ForgetAll(std::deque<TEntry>& stack) {
        for (TEntry& e : stack)
            e.Known = false;
    }

    std::string UndoStep(bool undo, const Bytes& before) {
        Design::TUndoHelper& from = undo ? D.GetUndoStack() : D.GetRedoStack();
        std::deque<TEntry>& model = undo ? UndoModel : RedoModel;
        std::deque<TEntry>& partner = undo ? RedoModel : UndoModel;
        if (int(model.size()) != from.GetCount())
            return "the model counts " + std::to_string(model.size()) + " records, the engine " +
                   std::to_string(from.GetCount());
        if (from.GetCount() == 0) {
            undo ? D.Undo() : D.Redo();
            return Body() == before ? std::string() : std::string("an empty stack changed the drawing");
        }
        // The partner record is taken on the layer and shapes the popped record names, whatever
        // is current or selected now: it gives back exactly the present drawing.
        TEntry popped = model.back();
        model.pop_back();
        undo ? D.Undo() : D.Redo();
        const Bytes after = Body();
        if (popped.Known) ++ExactChecks;
        if (popped.Known && after != popped.Expected)
            return std::string(undo ? "undo" : "redo") + " did not give back the drawing (" +
                   std::to_string(after.size()) + " bytes, expected " + std::to_string(popped.Expected.size()) +
                   ")";
        Push(partner, {before, true});
        return Check(after);
    }

    // Checks that hold after every step.
    std::string Check(const Bytes& body) {
        std::vector<bool> reopenedMasks;
        if (Reopened(body, &reopenedMasks) != body) return "save then open gave other bytes";
        TControlLayer* control = D.GetControlLayer();
        // A layer masked by a shape is masked by one when the movie is read again, and the other
        // way round.
        for (int l = 0; l < control->GetCount() && l < int(reopenedMasks.size()); ++l) {
            const TLayer* layer = control->GetLayer(l);
            if ((layer->Masked && layer->MaskShape) != reopenedMasks[size_t(l)])
                return "the saved movie read again has another mask";
        }
        TLayer* current = Layer();
        const std::vector<TShapeRef>& selection = D.GetSelectionList();
        for (const TShapeRef& s : selection)
            if (!current || current->IndexOf(s) < 0) return "a selected shape is not in the current layer";
        TGraphicBase* framed = D.GetRubberBand()->GetGraphic();
        if (framed && std::find(selection.begin(), selection.end(), framed) == selection.end())
            return "the selection frame is bound to a shape that is not selected";
        for (int l = 0; l < control->GetCount(); ++l) {
            TLayer* layer = control->GetLayer(l);
            bool maskFound = false, hasMaskState = false;
            for (TGraphicBase* shape : layer->Shapes) {
                const bool listed = std::find(selection.begin(), selection.end(), shape) != selection.end();
                if (shape->GetSelected() != listed) return "a shape's selected mark differs from the selection";
                Walk(shape, [&](TGraphicBase* s) {
                    if (s == layer->MaskShape) maskFound = true;
                    if (s->StateKind == skMask) hasMaskState = true;
                });
            }
            if (layer->MaskShape && !maskFound) return "a layer's mask shape is not one of its shapes";
            if (layer->Masked && hasMaskState && !layer->MaskShape) return "a masked layer lost its mask shape";
        }
        return {};
    }

    void Do(const TStep& s, bool& exact) {
        switch (s.Op) {
        case opDrawBox: {
            static const uint8_t kinds[] = {dkLine, dkRectangle, dkEllipse, dkPolygon, dkStar};
            D.SetDrawKind(kinds[s.A % 5]);
            const QPoint a(Coord(s.B, 700), Coord(s.C, 500));
            Drag(a, a + QPoint(5 + Coord(s.D, 90), 5 + Coord(s.D >> 8, 90)));
            Pointer();
            break;
        }
        case opDrawArc: {
            D.SetDrawKind(dkArc);
            const QPoint a(Coord(s.B, 600), Coord(s.C, 400));
            Drag(a, a + QPoint(40 + Coord(s.D, 80), 30 + Coord(s.D >> 8, 80)));
            Click(a + QPoint(10, 0));
            Click(a + QPoint(0, 20));
            Pointer();
            exact = false; // several presses, several records
            break;
        }
        case opDrawPoints: {
            D.SetDrawKind(s.A % 2 ? dkPolyLine : dkBezier);
            const int n = 2 + int(s.B % 4);
            for (int i = 0; i < n; ++i)
                Click(QPoint(Coord(s.C + 97 * i, 700), Coord(s.D + 61 * i, 500)));
            Click(QPoint(Coord(s.C, 700), Coord(s.D, 500)), Qt::RightButton);
            Pointer();
            exact = false;
            break;
        }
        case opAddText:
            D.AddText(Coord(s.A, 600), QStringLiteral("Ab"), s.B % 2, s.C & 0xFFFFFF);
            D.SetEditMode(emPointer);
            break;
        case opAddPicture:
            if (s.A % 2)
                D.ImportPicture(PictureFile());
            else
                D.ImportSkyRose(PictureFile());
            Pointer();
            break;
        case opAddPanel: {
            auto led = std::make_unique<TLEDGraphic>(&View.Collection);
            led->SetPosition({float(Coord(s.A, 600)), float(Coord(s.B, 400))});
            D.SaveUndo();
            D.AppendAndSelectOnly(std::move(led));
            break;
        }
        case opSelectOne:
            Pointer();
            if (TGraphicBase* shape = PickShape(s.A)) D.SelectOnly(shape);
            break;
        case opToggleOne:
            Pointer();
            if (TGraphicBase* shape = PickShape(s.A)) D.SetSelected(shape, !shape->GetSelected());
            break;
        case opSelectAll:
            Pointer();
            D.SelectAll();
            break;
        case opInvert:
            Pointer();
            D.InvertSelection();
            break;
        case opClearSelection:
            D.ClearSelection();
            D.BindSelectionFrame(nullptr);
            break;
        case opFrameMove:
            if (D.GetEditMode() == emPointer && D.GetRubberBand()->GetGraphic()) {
                const QPoint c = FrameCentre();
                Drag(c, c + QPoint(Coord(s.A, 41) - 20, Coord(s.B, 41) - 20));
            }
            break;
        case opFrameHandle:
            // A handle of the frame, of one shape or several; with the frame turning (the rotate
            // button of the window), a point outside the frame beyond a handle.
            if (D.GetEditMode() == emPointer && D.GetRubberBand()->GetGraphic()) {
                TRubberBandHelper* frame = D.GetRubberBand();
                QPoint h = frame->HandlePoint(fzTop + int(s.A % 8));
                const bool turn = s.D % 4 == 1;
                if (turn) {
                    const QPoint out = h - FrameCentre();
                    const double length = std::max(1.0, std::hypot(double(out.x()), double(out.y())));
                    h += QPoint(int(std::lround(out.x() * 12 / length)), int(std::lround(out.y() * 12 / length)));
                }
                frame->SetFlags(turn);
                Drag(h, h + QPoint(Coord(s.B, 31) - 15, Coord(s.C, 31) - 15),
                     s.D % 3 == 0 ? Qt::ControlModifier : None);
                frame->SetFlags(false);
            }
            break;
        case opRotatePage:
            RotateSelection(D, QString::number(int(s.A % 360) - 180), int(s.B % 9));
            break;
        case opMovePage:
            MoveSelection(D, Coord(s.A, 21) - 10, Coord(s.B, 21) - 10);
            break;
        case opKeyMove:
            MoveSelectionByKeys(D, s.A % 2 ? 10 : -1, s.B % 2 ? 1 : -10);
            break;
        case opKeyResize:
            ResizeSelectionByKeys(D, s.A % 3 - 1, s.B % 3 - 1);
            break;
        case opGroup:
            D.GroupSelection();
            break;
        case opUngroup:
            D.Ungroup();
            break;
        case opBeginPerspective:
            Pointer();
            D.BeginPerspective();
            break;
        case opPerspectiveCorner:
            if (D.GetEditMode() == emPerspective) {
                const int corner = int(s.A % 4);
                const TFloatPoint c = D.PerspectiveCorners[corner];
                const QPoint from(int(std::lround(c.X)), int(std::lround(c.Y)));
                Drag(from, from + QPoint(Coord(s.B, 41) - 20, Coord(s.C, 41) - 20));
            }
            break;
        case opApplyPerspective:
            if (D.GetEditMode() == emPerspective) {
                D.SetEditMode(emPointer);
                D.ApplyPerspective();
            }
            break;
        case opCancelPerspective:
            if (D.GetEditMode() == emPerspective) {
                D.SetEditMode(emPointer);
                D.CancelPerspective();
            }
            break;
        case opPointerMode:
            D.SetEditMode(s.A % 2 ? emPointer : emRotate);
            break;
        case opDelete:
            D.Delete();
            break;
        case opCut:
            D.CutSelection();
            break;
        case opCopy:
            D.CopySelection();
            break;
        case opPaste:
            D.Paste();
            break;
        case opMoveCopies:
            MoveSelectionCopies(D, Coord(s.A, 21) - 10, Coord(s.B, 21) - 10, 1 + int(s.C % 3));
            break;
        case opRotateCopies:
            RotateSelectionCopies(D, QString::number(int(s.A % 90)), int(s.B % 9));
            break;
        case opConcentric:
            ConcentricCopy(D, 1 + int(s.A % 5), s.B % 2, 1 + int(s.C % 2));
            break;
        case opMirrorCopies:
            MirrorSelectionCopies(D, s.A % 2, s.B % 2);
            break;
        case opMirror:
            MirrorSelection(D, s.A % 2, !(s.A % 2) || s.B % 2);
            break;
        case opMapCells: {
            const int n = int(D.GetSelectionList().size());
            if (n > 0) MapSelectionToCells(D, QRect(int(s.A % 4), int(s.B % 4), n, 1), int(s.C % 3), nullptr);
            break;
        }
        case opNewLayer:
            AddNewLayer(D);
            break;
        case opSelectLayer:
            SelectLayers(D, {int(s.A % uint32_t(std::max(1, D.GetControlLayer()->GetCount())))});
            break;
        case opDeleteLayer: {
            const int count = D.GetControlLayer()->GetCount();
            DeleteLayer(D, {int(s.A % uint32_t(std::max(1, count)))});
            break;
        }
        case opMoveLayer:
            MoveCurrentLayer(D, s.A % 2);
            break;
        case opMergeLayer:
            MergeCurrentLayer(D, s.A % 2);
            break;
        case opMakeMask:
            D.MakeMask();
            break;
        case opRemoveMask:
            D.RemoveMask();
            break;
        case opLightStrip:
            D.SetLightStrip(s.A % 2);
            break;
        case opAlphaPictures:
            D.SetAlphaPictures(s.A % 2);
            break;
        case opColour:
            SetSelectionColour(D, s.A & 0xFFFFFF, s.B % 2);
            break;
        case opGridLayerDeleted:
            D.DataLayerDeleted(int(s.A % 3));
            break;
        case opArrange:
            ArrangeSelection(D, TArrangeKind(s.A % 4));
            break;
        case opSizePage:
            ResizeSelectionTo(D, 3 + Coord(s.A, 150), 3 + Coord(s.B, 150));
            break;
        case opGroupMixed: {
            // Up to three shapes picked by number (often of different classes), then grouped.
            Pointer();
            TGraphicBase* first = PickShape(s.A);
            if (!first) break;
            D.SelectOnly(first);
            for (uint32_t n : {s.B, s.C})
                if (TGraphicBase* shape = PickShape(n); shape && !shape->GetSelected()) D.SetSelected(shape, true);
            D.GroupSelection();
            break;
        }
        case opLineDrag: {
            // A line of the layer alone selected, then one of its ends or the whole line dragged.
            Pointer();
            TLayer* layer = Layer();
            TLine* line = nullptr;
            for (int i = 0, n = layer ? layer->GetCount() : 0; i < n && !line; ++i)
                line = dynamic_cast<TLine*>(layer->GetItem(int((s.A + uint32_t(i)) % uint32_t(n))));
            if (!line) break;
            D.SelectOnly(line);
            line->UpdateTransformation();
            const TArrayOfFixedPoint ends = line->TransformFixedPoints(line->Points.Points);
            if (ends.size() != 2) break;
            const QPoint a = D.FixedToView(ends[0]), b = D.FixedToView(ends[1]);
            const QPoint from = s.B % 3 == 0 ? a : s.B % 3 == 1 ? b : (a + b) / 2;
            Drag(from, from + QPoint(Coord(s.C, 41) - 20, Coord(s.D, 41) - 20));
            break;
        }
        case opAlign:
            switch (s.A % 4) {
            case 0:
                AlignSelection(D, TAlignKind(s.B % 6));
                break;
            case 1:
                DistributeSelection(D, s.B % 2);
                break;
            case 2:
                CenterSelectionOnCanvas(D, QSize(800, 600), s.B % 2);
                break;
            default:
                CenterAllLayersOnCanvas(D, QSize(800, 600), s.B % 2);
                break;
            }
            break;
        default:
            break;
        }
    }
};

std::vector<TStep> Generate(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<TStep> steps;
    steps.reserve(size_t(count));
    auto add = [&](int op) {
        TStep s;
        s.Op = op;
        s.A = rng();
        s.B = rng();
        s.C = rng();
        s.D = rng();
        steps.push_back(s);
    };
    // What users do between a record and its undo, or between an undo and its redo: switch
    // layers, select, start a perspective, nudge with the keys.
    static const int between[] = {opSelectLayer, opNewLayer,  opBeginPerspective, opSelectOne,
                                  opToggleOne,   opKeyMove,   opKeyResize,        opPerspectiveCorner,
                                  opSizePage,    opLineDrag, opClearSelection};
    while (int(steps.size()) < count) {
        // Undo and redo come often enough to reach deep into the stacks.
        const uint32_t r = rng() % 100;
        if (r < 5) {
            add(opUndo);
            add(between[rng() % std::size(between)]);
            add(opRedo);
        } else if (r < 9) {
            add(int(rng() % opUndo));
            add(between[rng() % std::size(between)]);
            add(opUndo);
        } else {
            add(r < 23 ? opUndo : r < 31 ? opRedo : int(rng() % opUndo));
        }
    }
    steps.resize(size_t(count));
    return steps;
}

int Replay(const std::vector<TStep>& steps, std::string& why) {
    TSequence sequence;
    return sequence.Run(steps, why);
}

// The shortest failing sequence found by dropping ever smaller runs of steps while it still fails.
std::vector<TStep> Shrink(std::vector<TStep> steps) {
    int budget = 400;
    for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
        for (size_t at = 0; at < steps.size() && budget > 0;) {
            std::vector<TStep> trial = steps;
            trial.erase(trial.begin() + long(at), trial.begin() + long(std::min(steps.size(), at + chunk)));
            std::string why;
            --budget;
            const int failed = Replay(trial, why);
            if (failed >= 0) {
                trial.resize(size_t(failed) + 1);
                steps = trial;
            } else {
                at += chunk;
            }
        }
        if (chunk == 1) break;
    }
    return steps;
}

void RunSeed(uint32_t seed, int count) {
    const std::vector<TStep> steps = Generate(seed, count);
    std::string why;
    const int failed = Replay(steps, why);
    if (failed < 0) return;
    std::vector<TStep> prefix(steps.begin(), steps.begin() + failed + 1);
    const std::vector<TStep> shortest = Shrink(prefix);
    std::string again;
    Replay(shortest, again);
    std::ostringstream out;
    out << "seed " << seed << ", step " << failed << ": " << why << "\nshortest failing sequence ("
        << shortest.size() << " steps, fails with: " << again << "):\n";
    for (const TStep& s : shortest)
        out << "  " << Describe(s) << "\n";
    ADD_FAILURE() << out.str();
}

} // namespace

TEST(DesignSequence, FixedSeedsKeepTheDrawingWhole) {
    for (uint32_t seed : {1u, 2u, 3u})
        RunSeed(seed, 150);
}

// Sequences that once failed, shortest form. The numbers of each step are those the generator gave.
TEST(DesignSequence, SequencesThatOnceFailed) {
    struct TCase {
        const char* name;
        std::vector<TStep> steps;
    };
    const TCase cases[] = {
        // A redo on the first layer while a new layer is current recorded its undo on the new
        // layer: the undo after it did not take the redone panel away again.
        {"undo of a redo on another layer",
         {{opAddText, 3386579806u, 1984145901u, 1849163197u, 1394233343u},
          {opCut},
          {opAddPanel, 1675914460u, 2763627055u},
          {opUndo},
          {opUndo},
          {opNewLayer},
          {opRedo},
          {opUndo},
          {opRedo},
          {opRedo},
          {opUndo},
          {opUndo}}},
        // Beginning a perspective moved the panel into its group without a record: the undo of
        // the handle drag before it reshaped the group instead of the panel.
        {"undo across the start of a perspective",
         {{opNewLayer},
          {opAddPanel, 909552339u, 3506882819u},
          {opDeleteLayer, 1544054858u},
          {opInvert},
          {opFrameHandle, 3019035018u, 1418075218u, 3791937862u, 3674187773u},
          {opBeginPerspective},
          {opUndo}}},
        // A line that ungrouping left with fractional end points came back rounded from the
        // undo of the light strip: undo records copied lines as clones do.
        {"undo of a line with fractional end points",
         {{opNewLayer},
          {opDrawPoints, 3108755984u, 2166754532u, 1653890574u, 2880748712u},
          {opAlphaPictures, 3337900287u},
          {opNewLayer},
          {opNewLayer},
          {opDrawPoints, 4008807401u, 3152830420u, 1922406866u, 2404011190u},
          {opMoveCopies, 2373110386u, 2119936553u, 1293404065u, 2300410717u},
          {opRotatePage, 1939468599u, 1010694101u, 3436454851u, 1804237934u},
          {opNewLayer},
          {opNewLayer},
          {opSelectLayer, 1587413539u},
          {opMergeLayer, 1781041002u},
          {opMergeLayer, 719332669u},
          {opSelectLayer, 3126066601u},
          {opMergeLayer, 1702457517u},
          {opInvert},
          {opUngroup},
          {opLightStrip, 3536213281u},
          {opUndo}}},
        // Copies of the mask shape keep its mask state; cutting the mask left the layer masked
        // by nothing, while the saved movie reads back masked by a copy.
        {"cutting the mask shape of a layer that holds copies of it",
         {{opNewLayer},
          {opAddText, 1136894427u, 383799231u, 2197434364u},
          {opMakeMask},
          {opRotateCopies, 1472736741u, 671000074u},
          {opSelectOne, 4000182308u},
          {opCut}}},
        // The perspective wrapper was made the mask: it is stored as its members, so neither the
        // saved movie nor the layer after applying had a mask any more.
        {"making a perspective in progress the mask",
         {{opDrawPoints, 3556436931u, 2105765036u, 4027085222u, 979289835u},
          {opAddPanel, 3038882852u, 1666502602u},
          {opBeginPerspective},
          {opMakeMask},
          {opRotateCopies, 480669242u, 1532035753u},
          {opSelectAll},
          {opGroup}}},
        // Turning several selected shapes at once left a scale record that holds nothing: the
        // undo gave none of them back.
        {"undo of the rotate page for several shapes",
         {{opAddPanel, 100u, 80u},
          {opAddPanel, 300u, 200u},
          {opSelectAll},
          {opRotatePage, 210u, 4u},
          {opUndo},
          {opRedo}}},
        // The same for a handle drag (with Ctrl) and a rotation drag of the frame of several.
        {"undo of frame drags of several shapes",
         {{opAddPanel, 100u, 80u},
          {opAddPanel, 300u, 200u},
          {opSelectAll},
          {opFrameHandle, 4u, 30u, 28u, 0u},
          {opUndo},
          {opRedo},
          {opFrameHandle, 7u, 2u, 29u, 1u},
          {opUndo},
          {opRedo}}},
        // A light strip given to a group holding the mask shape hid the mask from the layer: the
        // redo of it (and the saved movie read again) left the layer masked by nothing.
        {"a light strip on a group holding the mask shape",
         {{opAddPanel, 3849407877u, 3277684330u, 1445262573u, 136878982u},
          {opMakeMask, 3205803394u, 1150214741u, 1377554967u, 911151418u},
          {opMoveCopies, 2429413209u, 1911820900u, 895015375u, 3866256494u},
          {opGroupMixed, 2402580616u, 2874363524u, 438784014u, 2057760993u},
          {opLightStrip, 962014763u, 859507329u, 1265992509u, 2002108197u},
          {opUndo},
          {opRedo}}},
    };
    for (const TCase& c : cases) {
        std::string why;
        const int failed = Replay(c.steps, why);
        EXPECT_LT(failed, 0) << c.name << ": step " << failed << ": " << why;
    }
}

// Runs the sequences named in VEXO_DESIGN_SEQUENCE ("seed:steps,seed:steps").
TEST(DesignSequence, SeedsFromTheEnvironment) {
    const char* runs = std::getenv("VEXO_DESIGN_SEQUENCE");
    if (!runs || !*runs) GTEST_SKIP() << "set VEXO_DESIGN_SEQUENCE=seed:steps[,seed:steps] for longer runs";
    std::stringstream in(runs);
    std::string item;
    long total = 0;
    while (std::getline(in, item, ',')) {
        const size_t colon = item.find(':');
        const uint32_t seed = uint32_t(std::stoul(item.substr(0, colon)));
        const int count = colon == std::string::npos ? 1000 : std::stoi(item.substr(colon + 1));
        RunSeed(seed, count);
        total += count;
    }
    std::cout << total << " steps, " << ExactChecks << " undos and redos compared with the exact drawing\n";
}
