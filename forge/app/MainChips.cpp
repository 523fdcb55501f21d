// VexoForge main window: the chip output and chip import commands.
#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "forge/ChannelUnit.h"
#include "forge/ChipImportUnit.h"
#include "forge/ChipOutputUnit.h"
#include "forge/PXOutputUnit.h"
#include "forge/app/ForgeHosts.h"
#include "forge/app/MainUnit.h"
#include "forge/app/Unit3.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/Stream.h"
#include "editors/ChangeUnit.h"
#include "editors/WiringHost.h"
#include "studio/grid/ChipUnit.h"

namespace forge {

namespace {

const QString WarnCaption = QStringLiteral("警告");
const QString ErrorCaption = QStringLiteral("错误");
const QString TwoEntryFilter = QStringLiteral("芯片文件(*.obj)|*.obj|芯片文件(*.bin)|*.bin");
const QString OneEntryFilter = QStringLiteral("芯片文件(*.obj)|*.obj");

} // namespace

/// What the chip commands keep in the window: the level maps the level dialog edits, the two
/// dialogs, the card-numbering mode and the wiring records the outputs expand.
struct TMainFrm::TChipParts {
    /// The level dialog's view of the window: its three tables and the 128-level output.
    class TLevelHost : public IWiringHost {
    public:
        explicit TLevelHost(TMainFrm* frm) : Frm(frm) {}
        std::vector<uint8_t>& LevelTable(int colour) override { return Frm->LevelTable(colour); }
        void Compile128Level() override {
            Frm->RunCommand([this] { Frm->Write128LevelImages(); });
        }
        void PasteLineBlock(int, int) override {}
        void WiringInfoClosed() override {}
        HostUi* WiringUi() override { return Frm->Ui; }

    private:
        TMainFrm* Frm;
    };

    explicit TChipParts(TMainFrm* frm) : Host(frm), ImportHost(frm) {}

    std::vector<uint8_t> Tables[3];
    TLevelHost Host;
    TForgeChipImportHost ImportHost;
    // Both dialogs live as long as the window (Qt children of it).
    TChangeFrm* ChangeFrm = nullptr;
    TForm3* Form3 = nullptr;
    int PXMode = 0;
};

void TMainFrm::MakeChipDialogs() {
    ChipParts = std::make_shared<TChipParts>(this);
    ChipParts->ChangeFrm = new TChangeFrm(&ChipParts->Host, this);
    // Closing the level dialog only hides it; it is shown modeless.
    ChipParts->ChangeFrm->setModal(false);
    ChipParts->Form3 = new TForm3(&ChipParts->ImportHost, this);
}

std::vector<TLineData>& TMainFrm::WiringRecords() {
    return Wiring.Lines;
}

std::vector<uint8_t>& TMainFrm::LevelTable(int colour) {
    return ChipParts->Tables[std::clamp(colour, 0, 2)];
}

QWidget* TMainFrm::LevelForm() const {
    return ChipParts->ChangeFrm;
}

QWidget* TMainFrm::ChipImportForm() const {
    return ChipParts->Form3;
}

void TMainFrm::DefaultLevelTables() {
    ChipParts->ChangeFrm->DefaultClick();
}

bool TMainFrm::ExpandChannelList(std::vector<TLineData>& channels) {
    channels.clear();
    // Opening a program keeps the wiring: one made for another grid would drive lines of cells
    // this program does not have, and every output is refused until it fits.
    if (!WiringFitsGrid()) return false;
    if (ExpandWiring(WiringRecords(), channels)) return true;
    channels.clear();
    Ui->MessageBox(TooManyChannelsMessage(), WarnCaption, TMsgIcon::Warning);
    return false;
}

bool TMainFrm::WiringFitsGrid() {
    const TLayer* layer = CurrentLayer();
    const QString outside =
        layer ? WiringOutsideGridMessage(WiringRecords(), layer->Rows(), layer->Cols()) : QString();
    if (outside.isEmpty()) return true;
    Ui->MessageBox(outside, WarnCaption, TMsgIcon::Warning);
    return false;
}

namespace {

/// Runs one chip output: the checks, the file name, the images; the image files written (0 when
/// nothing was). A program or wiring the output cannot take is refused before the file dialog;
/// with the two-entry filter the entry the dialog ended on chooses ".obj" or ".bin" images.
int RunChipOutput(HostUi* ui, TMainFrm& frm, TChipKind kind, const QString& title, bool twoEntryFilter,
                  TChipNames& names) {
    TLayer* layer = frm.CurrentLayer();
    if (!layer || layer->FrameCount() == 0) return 0;
    std::vector<TLineData> channels;
    if (!frm.ExpandChannelList(channels)) return 0;
    const QString refusal = ChipOutputRefusal(kind, *layer, channels);
    if (!refusal.isEmpty()) {
        ui->MessageBox(refusal, WarnCaption, TMsgIcon::Warning);
        return 0;
    }
    int filter = 0;
    // The chosen name is not written itself: it names the folder the images go to.
    const QString name = ui->SaveFileName(title, twoEntryFilter ? TwoEntryFilter : OneEntryFilter, QString(),
                                          QStringLiteral("obj"), &filter, TReplaceQuestion::Caller);
    if (name.isEmpty()) return 0;
    names = ChipNames(name, twoEntryFilter && filter == 1);
    TLevelMaps maps;
    for (int c = 0; c < 3; ++c)
        TLevelMaps::Assign(maps.Map(c), frm.LevelTable(c));
    TBusyCursor busy(ui);
    try {
        const TChipRun run = WriteChipImages(kind, *layer, channels, names, maps);
        if (!run.Message.isEmpty()) {
            ui->MessageBox(run.Message, WarnCaption, TMsgIcon::Warning);
            return 0;
        }
        return run.Files;
    } catch (const EIOError& e) {
        // A folder or file that cannot be written: the images already written stay.
        ui->MessageBox(e.Message(), ErrorCaption, TMsgIcon::Error);
        return 0;
    }
}

/// A chip output that writes nothing but its images, followed by the word on what it wrote.
void RunImageOutput(HostUi* ui, TMainFrm& frm, TChipKind kind, const QString& title, bool twoEntryFilter) {
    TChipNames names;
    const int files = RunChipOutput(ui, frm, kind, title, twoEntryFilter, names);
    if (files > 0) TChipHelper::ReportFilesWritten(ui, files, names.Folder);
}

/// The channels of a RA32V256 file; false after the message when there are none, too many, or
/// the program passes the file's limits.
bool PXChannels(HostUi* ui, TMainFrm& frm, const std::function<QString(const TLayer&, int)>& limitOf,
                std::vector<TLineData>& channels) {
    if (!frm.ExpandChannelList(channels)) return false;
    // A wiring without channels would give a file of empty records.
    QString refusal =
        channels.empty() ? NoChannelsMessage() : limitOf(*frm.CurrentLayer(), int(channels.size()));
    if (refusal.isEmpty()) return true;
    ui->MessageBox(refusal, WarnCaption, TMsgIcon::Warning);
    return false;
}

} // namespace

void TMainFrm::Write27CImages(bool twoEntryFilter) {
    RunImageOutput(Ui, *this, TChipKind::Chip27C,
                   twoEntryFilter ? QStringLiteral("27C64(芯片)") : QStringLiteral("27C512(芯片)"),
                   twoEntryFilter);
}

void TMainFrm::Write29C010Images() {
    RunImageOutput(Ui, *this, TChipKind::Chip29C010, QStringLiteral("29C010芯片"), false);
}

void TMainFrm::ShowLevelDialog() {
    for (auto& table : ChipParts->Tables)
        table.assign(16, 0);
    DefaultLevelTables();
    ChipParts->ChangeFrm->show();
    ChipParts->ChangeFrm->raise();
}

void TMainFrm::Write128LevelImages() {
    TChipNames names;
    const int files =
        RunChipOutput(Ui, *this, TChipKind::Level128, QStringLiteral("128等级29C010"), true, names);
    if (files == 0) return;
    const QString wiring = QStringLiteral("%1.lnf").arg(names.Base);
    try {
        SaveWiringWithFrame(QStringLiteral("%1/%2").arg(names.Folder, wiring));
    } catch (const EIOError& e) {
        Ui->MessageBox(e.Message(), ErrorCaption, TMsgIcon::Error);
        TChipHelper::ReportFilesWritten(Ui, files, names.Folder);
        return;
    }
    // The count is of the images; the wiring file that goes with them is named apart.
    Ui->MessageBox(QStringLiteral("已输出%1个芯片文件和线路文件%2,保存在文件夹:\n%3")
                       .arg(files)
                       .arg(wiring, QDir::toNativeSeparators(names.Folder)),
                   QStringLiteral("提示"), TMsgIcon::Information);
}

void TMainFrm::WriteR5M1Images() {
    RunImageOutput(Ui, *this, TChipKind::R5M1, QStringLiteral("渐变R5M1_128等级"), false);
}

void TMainFrm::Write128Images() {
    RunImageOutput(Ui, *this, TChipKind::Image128, QStringLiteral("渐变_128等级"), false);
}

void TMainFrm::SaveWiringWithFrame(const QString& name) {
    TMemoryStream memory;
    Wiring.WriteLnfWithFrame(memory, Geometry.Rows, Geometry.Cols, CurrentLayer()->BaseColors);
    TSafeFileStream file(name);
    file.WriteBuffer(memory.Memory(), memory.GetSize());
    file.Commit();
}

void TMainFrm::AskPXNumberedFile(int mode) {
    if (!HasProgram()) return;
    std::vector<TLineData> channels;
    if (!PXChannels(Ui, *this, PXNumberedLimitMessage, channels)) return;
    static const QString titles[3] = {QStringLiteral("序号连续"), QStringLiteral("序号跳"),
                                      QStringLiteral("序号循环")};
    const QString name =
        Ui->SaveFileName(titles[std::clamp(mode, 0, 2)], QStringLiteral("芯片文件(*.dat)|*.dat"), QString(),
                         QStringLiteral("dat"));
    if (name.isEmpty()) return;
    repaint();
    ChipParts->PXMode = std::clamp(mode, 0, 2);
    WritePXNumberedFile(name);
}

void TMainFrm::AskPXSelfRunFile() {
    if (!HasProgram()) return;
    std::vector<TLineData> channels;
    if (!PXChannels(Ui, *this, PXSelfRunLimitMessage, channels)) return;
    const QString name =
        Ui->SaveFileName(QStringLiteral("RA32V256自走格式"), QStringLiteral("芯片文件(*.pps)|*.pps"),
                         QString(), QStringLiteral("pps"));
    if (name.isEmpty()) return;
    repaint();
    WritePXSelfRunFile(name);
}

void TMainFrm::WritePXFile(const std::function<QString(const TLayer&, int)>& limitOf,
                           const std::function<void(const TLayer&, const std::vector<TLineData>&)>& save) {
    std::vector<TLineData> channels;
    if (!PXChannels(Ui, *this, limitOf, channels)) return;
    TBusyCursor busy(Ui);
    try {
        save(*CurrentLayer(), channels);
    } catch (const EIOError& e) {
        Ui->MessageBox(e.Message(), ErrorCaption, TMsgIcon::Error);
    }
}

void TMainFrm::WritePXNumberedFile(const QString& name) {
    WritePXFile(PXNumberedLimitMessage, [&](const TLayer& layer, const std::vector<TLineData>& channels) {
        SavePXNumberedFile(name, layer, channels, TPXMode(ChipParts->PXMode));
        TChipHelper::ReportFilesWritten(Ui, 1, QFileInfo(name).absolutePath());
    });
}

void TMainFrm::WritePXSelfRunFile(const QString& name) {
    WritePXFile(PXSelfRunLimitMessage, [&](const TLayer& layer, const std::vector<TLineData>& channels) {
        SavePXSelfRunFile(name, layer, channels);
        TChipHelper::ReportFilesWritten(Ui, 1, QFileInfo(name).absolutePath());
    });
}

void TMainFrm::ShowChipImport() {
    // The import replaces the program: a changed one gets the save question first, as before an
    // open or a new program, and "取消" keeps it with its undo steps.
    if (!ConfirmDiscard()) return;
    ChipParts->Form3->exec();
}

void TMainFrm::ImportChipFiles(const QString& wiringName, const QStringList& chipNames) {
    TLayer* layer = CurrentLayer();
    if (!layer) return;
    TLevelMaps maps;
    for (int c = 0; c < 3; ++c)
        TLevelMaps::Assign(maps.Map(c), LevelTable(c));
    TChipImport result;
    {
        TBusyCursor busy(Ui);
        try {
            result = forge::ImportChipFiles(wiringName, chipNames, maps, *layer);
        } catch (const EIOError& e) {
            // A file that cannot be read: the program stays as it was.
            Ui->MessageBox(e.Message(), ErrorCaption, TMsgIcon::Error);
            return;
        }
    }
    if (!result.Message.isEmpty()) {
        Ui->MessageBox(result.Message, ErrorCaption, TMsgIcon::Error);
        return;
    }
    // The wiring file's records become the window's wiring, so it expands to the same channels
    // for the outputs and for a later save and load, and its line total is the file's.
    TLineList records = std::move(result.Records);
    ShowProgram();
    // That wiring is the imported program's own.
    Wiring.TakeRecords(std::move(records));
    // The imported program has no file yet: the title no longer names the previous one, and a
    // save asks for a name instead of writing over that file.
    ForgetProgramFile();
    // No journal record of the previous program may be replayed on the imported one.
    Journals.Bind(layer);
    Journals.InitUndoFiles();
    UpdateUndoActions();
}

} // namespace forge
