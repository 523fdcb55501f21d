/*
 * Edits the host's three sixteen-step level tables through sixteen vertical bars, one per step,
 * for the colour picked in the radio group or for all three at once. The tables are the host's own
 * vectors, reached through LevelTable and written the moment a bar moves. SetBars pulls the chosen
 * table back into the bars after a colour change, a reset or a file load. Save and open take file
 * names from the host's UI and report errors there, and OK asks the host to compile its 128-level
 * output before closing.
 */
#include "editors/ChangeUnit.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "editors/WiringHost.h"
#include "studio/grid/LineWiring.h"

namespace {

/// Makes sure a table has the sixteen entries the bars edit.
void EnsureSteps(std::vector<uint8_t>& table) {
    // Pads a short table with zero levels so that indices 0-15 are valid before a bar writes; a
    // longer table keeps its extra entries.
    if (table.size() < 16) table.resize(16, 0);
}

} // namespace

TChangeFrm::TChangeFrm(IWiringHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("ChangeFrm"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    auto* main = new QVBoxLayout(this);

    auto* bars = new QHBoxLayout;
    for (int i = 0; i < 16; ++i) {
        auto* column = new QVBoxLayout;
        StaticTexts[i] = new QLabel(QStringLiteral("0"), this);
        StaticTexts[i]->setAlignment(Qt::AlignCenter);
        ScrollBars[i] = new QScrollBar(Qt::Vertical, this);
        // Position 0 is the top, so the bar holds 127 minus the level: it starts at 127 (level 0),
        // which matches the "0" label, and it is connected only afterwards, so setting it here
        // runs no handler.
        ScrollBars[i]->setRange(0, 127);
        ScrollBars[i]->setValue(127);
        ScrollBars[i]->setMinimumHeight(160);
        auto* step = new QLabel(QString::number(i), this);
        step->setAlignment(Qt::AlignCenter);
        column->addWidget(StaticTexts[i]);
        column->addWidget(ScrollBars[i], 1, Qt::AlignHCenter);
        column->addWidget(step);
        bars->addLayout(column);
        connect(ScrollBars[i], &QScrollBar::valueChanged, this, [this, i](int p) { ScrollBarChange(i, p); });
    }
    main->addLayout(bars, 1);

    auto* row = new QHBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("三基色"), this);
    auto* groupRow = new QHBoxLayout(group);
    RadioGroup1 = new QButtonGroup(this);
    int id = 0;
    for (const char* c : {"红色", "绿色", "蓝色"}) {
        auto* b = new QRadioButton(QString::fromUtf8(c), group);
        // The ids 0, 1 and 2 are the colour indices handed to the host's LevelTable.
        RadioGroup1->addButton(b, id++);
        groupRow->addWidget(b);
    }
    RadioGroup1->button(0)->setChecked(true);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int) { SetBars(); });
    row->addWidget(group);
    CheckBox1 = new QCheckBox(QStringLiteral("三基色"), this);
    row->addWidget(CheckBox1);
    main->addLayout(row);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& text, void (TChangeFrm::*handler)()) {
        auto* b = new QPushButton(text, this);
        // Off so that no push button becomes the dialog's default through focus and fires on
        // Enter.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(b);
    };
    button(QStringLiteral("默认值"), &TChangeFrm::DefaultClick);
    button(QStringLiteral("保存"), &TChangeFrm::SaveClick);
    button(QStringLiteral("打开"), &TChangeFrm::OpenClick);
    button(QStringLiteral("确定"), &TChangeFrm::OkClick);
    // Cancel only closes the dialog; bar moves have already written the host's tables.
    button(QStringLiteral("取消"), &TChangeFrm::reject);
    main->addLayout(buttons);
}

int TChangeFrm::ChosenColour() const {
    // checkedId is -1 when no button is checked, and the clamp turns that into red.
    return std::clamp(RadioGroup1->checkedId(), 0, 2);
}

void TChangeFrm::ScrollBarChange(int i, int position) {
    if (i < 0 || i >= 16) return;
    // Example: position 27 gives level 100.
    const uint8_t value = uint8_t(std::clamp(127 - position, 0, 127));
    StaticTexts[i]->setText(QString::number(value));
    if (!Host) return;
    for (int c = 0; c < 3; ++c) {
        if (!CheckBox1->isChecked() && c != ChosenColour()) continue;
        std::vector<uint8_t>& table = Host->LevelTable(c);
        EnsureSteps(table);
        table[size_t(i)] = value;
    }
}

void TChangeFrm::SetBars() {
    if (!Host) return;
    const int colour = ChosenColour();
    for (int i = 0; i < 16; ++i) {
        // Read each entry just before its bar moves: a bar that moves may write the tables.
        const std::vector<uint8_t>& table = Host->LevelTable(colour);
        // An entry above 127 shows as 127 and a missing entry as 0; when the position changes, the
        // setValue below writes that clipped value back through ScrollBarChange, and with "三基色"
        // ticked into the other two tables as well.
        const int entry = size_t(i) < table.size() ? std::min<int>(table[size_t(i)], 127) : 0;
        ScrollBars[i]->setValue(127 - entry);
        // Set here as well because setValue emits nothing when the bar is already at that
        // position.
        StaticTexts[i]->setText(QString::number(127 - ScrollBars[i]->value()));
    }
}

void TChangeFrm::DefaultClick() {
    if (!Host) return;
    const LineWiring::TLevelTables d = LineWiring::DefaultLevelTables();
    Host->LevelTable(0) = d.Red;
    Host->LevelTable(1) = d.Green;
    Host->LevelTable(2) = d.Blue;
    SetBars();
}

void TChangeFrm::SaveClick() {
    if (!Host) return;
    HostUi* ui = Host->WiringUi();
    const QString name = ui->SaveFileName(QString(), QString());
    // An empty name means the file dialog was cancelled, and nothing is written.
    if (name.isEmpty()) return;
    try {
        LineWiring::SaveLevelTableFile({Host->LevelTable(0), Host->LevelTable(1), Host->LevelTable(2)}, name);
    } catch (const EVexoError& e) {
        ui->Error(e.Message());
    }
}

void TChangeFrm::OpenClick() {
    if (!Host) return;
    HostUi* ui = Host->WiringUi();
    const QString name = ui->OpenFileName(QString(), QString());
    if (name.isEmpty()) return;
    // Loaded into a local set first, so a refused or failed read leaves the host's tables as they
    // were.
    LineWiring::TLevelTables tables;
    try {
        if (!LineWiring::LoadLevelTableFile(name, tables)) {
            ui->Error(LineWiring::LevelTableFileError());
            return;
        }
    } catch (const EVexoError& e) {
        ui->Error(e.Message());
        return;
    }
    Host->LevelTable(0) = tables.Red;
    Host->LevelTable(1) = tables.Green;
    Host->LevelTable(2) = tables.Blue;
    SetBars();
}

void TChangeFrm::OkClick() {
    // Without a host the dialog still closes with OK.
    if (Host) Host->Compile128Level();
    accept();
}
