/*
 * Adds a fill colour to the beat-range dialog in mode 2; on OK it paints the host's block area of
 * each chosen beat straight into the frames.
 */
#include "studio/app/BlockClearUnit.h"

#include <QGridLayout>
#include <QSpinBox>

#include "editors/BlockHost.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

TBlockClearFrm::TBlockClearFrm(IBlockHost* host, QWidget* parent) : TBlockCopyFrm(host, parent) {
    FillColorLabel = new TDialogColorLabel(this);
    Fields->addWidget(new QLabel(QStringLiteral("填充色"), this), 2, 0);
    Fields->addWidget(FillColorLabel, 2, 1);
    SetMode(2);
}

void TBlockClearFrm::OkClick() {
    int s, n;
    const TRange range = ReadRange(s, n);
    if (range == TRange::Reversed) return;
    TFrameDesignHelper* engine = FHost ? FHost->BlockEngine() : nullptr;
    // A running block copy still reads these beats: they are left alone then.
    if (range == TRange::Valid && engine && !engine->CopyRunning()) {
        TSection* section = CurrentSection();
        const TGridRect rect = FHost->BlockArea();
        // Start 3 and end 5 give s 2 and n 3, so frames 2, 3 and 4 are painted.
        for (int i = s; i < s + n; ++i)
            section->GetFrame(i)->FillRect(rect, FillColorLabel->Color());
        FHost->GridChanged();
    }
    // The dialog closes even when nothing was painted.
    accept();
}
