/*
 * Extends the block paste dialog to whole beats of the current grid layer, with a transparent
 * colour for overwrites. On OK it either inserts k copies of a base beat or overwrites k beats
 * from the clipboard, in one of four directions. Before an overwrite that will take place, it
 * records the overwrite for undo. Afterwards it tells the host that the beats and the grid
 * changed.
 */
#include "studio/app/FramePasteUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QCheckBox>
#include <QSpinBox>

#include "studio/app/BlockCopyUnit.h"
#include "editors/BlockHost.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

TFramePasteFrm::TFramePasteFrm(IBlockHost* host, QWidget* parent) : TBlockPasteFrm(host, parent) {
    setWindowTitle(QStringLiteral("节拍复制"));
    TransparentColorLabel = new TDialogColorLabel(this);
    Fields->addWidget(new QLabel(QStringLiteral("透明色"), this), 3, 0);
    Fields->addWidget(TransparentColorLabel, 3, 1);
}

void TFramePasteFrm::OkClick() {
    TFrameDesignHelper* engine = FHost ? FHost->BlockEngine() : nullptr;
    TFrameDataLayer* layer = engine ? engine->CurrentLayer() : nullptr;
    // The start field counts from 1, so start 1 is index 0, and start 0 gives -1, which skips the
    // paste.
    const int s = StartEdit->value() - 1;
    const int k = TimesEdit->value();
    if (layer && s >= 0 && k >= 1 && k <= 500) {
        // Inclusive corners over every cell: 16 columns and 8 rows give {0, 0, 15, 7}.
        const TGridRect whole{0, 0, layer->Cols() - 1, layer->Rows() - 1};
        if (InsertChosen()) {
            const TFrameData* base = BaseBeat(s);
            // Directions 0 to 3 pick plain, reversed, mirrored or flipped; any other value pastes
            // nothing but still notifies the host.
            switch (Direction()) {
            case 0:
                engine->PasteInsertFrames(s, base, k);
                break;
            case 1:
                engine->PasteInsertReversedFrames(s, base, k);
                break;
            case 2:
                engine->PasteInsertMirroredFrames(s, base, k);
                break;
            case 3:
                engine->PasteInsertFlippedFrames(s, base, k);
                break;
            }
        } else {
            // The record goes in only for a paste that will be made: a clipboard of whole beats
            // of this grid and no copy running.
            const TSection* clip = engine->Clipboard.get();
            const bool fits = clip && clip->Count() > 0 && clip->GetFrame(0)->Rows() == layer->Rows() &&
                              clip->GetFrame(0)->Cols() == layer->Cols();
            if (fits && !engine->CopyRunning()) engine->RecordOverwrite(s, k);
            const int mode = CombineMode();
            const bool transparent = TransparentCheck->isChecked();
            const TColor colour = TransparentColorLabel->Color();
            switch (Direction()) {
            case 0:
                engine->PasteOverwrite(s, whole, k, mode, colour, transparent);
                break;
            case 1:
                engine->PasteOverwriteReversed(s, whole, k, mode, colour, transparent);
                break;
            case 2:
                engine->PasteOverwriteMirrored(s, whole, k, mode, colour, transparent);
                break;
            case 3:
                engine->PasteOverwriteFlipped(s, whole, k, mode, colour, transparent);
                break;
            }
        }
        FHost->BeatsChanged();
        FHost->GridChanged();
    }
    // The dialog closes with OK even when the layer, start or count was refused and nothing was
    // pasted.
    accept();
}
