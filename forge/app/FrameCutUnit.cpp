#include "forge/app/FrameCutUnit.h"

#include <algorithm>

#include <QScrollBar>

#include "forge/RangeEditUnit.h"
#include "forge/app/MainUnit.h"

namespace forge {

TFrameCutFrm::TFrameCutFrm(TMainFrm* main) : TBlockCopyFrm(main, QStringLiteral("节拍剪切")) {}

bool TFrameCutFrm::RunRange(int first, int last) {
    if (!RangeEdit::CutBeats(*Main->CurrentLayer(), *Main->Journals.Undo, first, last, Main->BeatClipboard))
        return false;
    const int position = Main->Position();
    Main->UpdateBeatRange();
    Main->BeatBar()->setValue(std::max(position - 1, 0));
    Main->EnableBeatPaste(true);
    return true;
}

} // namespace forge
