// VexoForge main window: the chip output and chip import commands.
#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "forge/ChannelUnit.h"
#include "forge/ChipImportUnit.h"
#include "forge/ChipOutputUnit.h"
#include "forge/PXOutputUnit.h"
#include "forge/app/MainUnit.h"
#include "forge/app/Unit3.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/Stream.h"
#include "studio/app/ChangeUnit.h"
#include "studio/app/WiringHost.h"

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

    explicit TChipParts(TMainFrm* frm) : Host(frm) {}

    std::vector<uint8_t> Tables[3];
    TLevelHost Host;
    // Both dialogs live as long as the window (Qt children of it).
    TChangeFrm* ChangeFrm = nullptr;
    TForm3* Form3 = nullptr;
    int PXMode = 0;
};

void TMainFrm::BindChipCommands() {
    ChipParts = std::make_shared<TChipParts>(this);
    ChipParts->ChangeFrm = new TChangeFrm(&ChipParts->Host, this);
    // Closing the level dialog only hides it; it is shown modeless.
    ChipParts->ChangeFrm->setModal(false);
    ChipParts->Form3 = new TForm3(this, this);
    BindCommand(QStringLiteral("27C64(芯片)"), [this] { Write27CImages(true); });
    BindCommand(QStringLiteral("27C512(芯片)"), [this] { Write27CImages(false); });
    BindCommand(QStringLiteral("29C010芯片"), [this] { Write29C010Images(); });
    BindCommand(QStringLiteral("128等级29C010"), [this] { ShowLevelDialog(); });
    BindCommand(QStringLiteral("渐变R5M1_128等级"), [this] { WriteR5M1Images(); });
    BindCommand(QStringLiteral("渐变_128等级"), [this] { Write128Images(); });
    BindCommand(QStringLiteral("序号跳"), [this] { AskPXNumberedFile(1); });
    BindCommand(QStringLiteral("序号循环"), [this] { AskPXNumberedFile(2); });
    BindCommand(QStringLiteral("序号连续"), [this] { AskPXNumberedFile(0); });
    BindCommand(QStringLiteral("RA32V256自走格式"), [this] { AskPXSelfRunFile(); });
    BindCommand(QStringLiteral("2.0版芯片转成程序"), [this] { ShowChipImport(); });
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
    if (ExpandWiring(WiringRecords(), channels)) return true;
    channels.clear();
    Ui->MessageBox(TooManyChannelsMessage(), WarnCaption, TMsgIcon::Warning);
    return false;
}

namespace {

/// Runs one chip output: the file name, the channels, the images; false when nothing was written.
bool RunChipOutput(HostUi* ui, TMainFrm& frm, TChipKind kind, const QString& title, bool twoEntryFilter,
                   TChipNames& names) {
    TLayer* layer = frm.CurrentLayer();
    if (!layer || layer->FrameCount() == 0) return false;
    const QString name = ui->SaveFileName(title, twoEntryFilter ? TwoEntryFilter : OneEntryFilter, QString(),
                                          QStringLiteral("obj"));
    if (name.isEmpty()) return false;
    std::vector<TLineData> channels;
    if (!frm.ExpandChannelList(channels)) return false;
    names = ChipNames(name, twoEntryFilter);
    TLevelMaps maps;
    for (int c = 0; c < 3; ++c)
        TLevelMaps::Assign(maps.Map(c), frm.LevelTable(c));
    TBusyCursor busy(ui);
    try {
        const TChipRun run = WriteChipImages(kind, *layer, channels, names, maps);
        if (!run.Message.isEmpty()) {
            ui->MessageBox(run.Message, WarnCaption, TMsgIcon::Warning);
            return false;
        }
        return run.Files > 0;
    } catch (const EIOError& e) {
        // A folder or file that cannot be written: the images already written stay.
        ui->MessageBox(e.Message(), ErrorCaption, TMsgIcon::Error);
        return false;
    }
}

} // namespace

void TMainFrm::Write27CImages(bool twoEntryFilter) {
    TChipNames names;
    RunChipOutput(Ui, *this, TChipKind::Chip27C,
                  twoEntryFilter ? QStringLiteral("27C64(芯片)") : QStringLiteral("27C512(芯片)"),
                  twoEntryFilter, names);
}

void TMainFrm::Write29C010Images() {
    TChipNames names;
    RunChipOutput(Ui, *this, TChipKind::Chip29C010, QStringLiteral("29C010芯片"), false, names);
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
    if (!RunChipOutput(Ui, *this, TChipKind::Level128, QStringLiteral("128等级29C010"), true, names)) return;
    try {
        SaveWiringWithFrame(QStringLiteral("%1/%2.lnf").arg(names.Folder, names.Base));
    } catch (const EIOError& e) {
        Ui->MessageBox(e.Message(), ErrorCaption, TMsgIcon::Error);
    }
}

void TMainFrm::WriteR5M1Images() {
    TChipNames names;
    RunChipOutput(Ui, *this, TChipKind::R5M1, QStringLiteral("渐变R5M1_128等级"), false, names);
}

void TMainFrm::Write128Images() {
    TChipNames names;
    RunChipOutput(Ui, *this, TChipKind::Image128, QStringLiteral("渐变_128等级"), false, names);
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
    if (!ExpandChannelList(channels)) return;
    if (channels.empty()) {
        // A wiring without channels would give a file of empty records.
        Ui->MessageBox(NoChannelsMessage(), WarnCaption, TMsgIcon::Warning);
        return;
    }
    const TLayer& layer = *CurrentLayer();
    const QString limit = limitOf(layer, int(channels.size()));
    if (!limit.isEmpty()) {
        Ui->MessageBox(limit, WarnCaption, TMsgIcon::Warning);
        return;
    }
    TBusyCursor busy(Ui);
    try {
        save(layer, channels);
    } catch (const EIOError& e) {
        Ui->MessageBox(e.Message(), ErrorCaption, TMsgIcon::Error);
    }
}

void TMainFrm::WritePXNumberedFile(const QString& name) {
    WritePXFile(PXNumberedLimitMessage, [&](const TLayer& layer, const std::vector<TLineData>& channels) {
        SavePXNumberedFile(name, layer, channels, TPXMode(ChipParts->PXMode));
    });
}

void TMainFrm::WritePXSelfRunFile(const QString& name) {
    WritePXFile(PXSelfRunLimitMessage, [&](const TLayer& layer, const std::vector<TLineData>& channels) {
        SavePXSelfRunFile(name, layer, channels);
    });
}

void TMainFrm::ShowChipImport() {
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
    // The expanded entries stay the wiring; they carry no counts, so the outputs find no
    // channels in them until a wiring is loaded or defined again.
    WiringRecords() = std::move(result.Channels);
    Wiring.NextLine = 0;
    ShowProgram();
    if (!Files.Title.isEmpty()) setWindowTitle(Files.Title);
    Files.Modified = false;
    States.Set("保存文件", false);
    ApplyStates();
    // No journal record of the previous program may be replayed on the imported one.
    Journals.Bind(layer);
    Journals.InitUndoFiles();
    UpdateUndoActions();
}

} // namespace forge
