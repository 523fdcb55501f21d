/*
 * Keeps the skin choice in user-scope native settings as two values, a path and an on switch, and
 * offers a dialog that previews and stores it. LoadSkinSettings creates the settings file if it is
 * absent, turns the skin off, and applies a stored path only when both values read cleanly and the
 * file exists. Each time the program shows the dialog, it relists the skins folder. Activating a
 * name previews it by writing straight into the shared TSkinData. OK writes the settings through
 * OpenSettings and then applies the same values to the skin, while Cancel only rejects, so a
 * preview stays.
 */
#include "studio/app/SkinSetupUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "platform/ui/SkinData.h"

#include <cstdio>

namespace {

// The two keys under which Button1Click writes and LoadSkinSettings reads the skin: the file's
// full path and 1 or 0 for its switch.
const QString PathValue = QStringLiteral("path");
const QString IsSkinValue = QStringLiteral("isskin");

} // namespace

std::unique_ptr<QSettings> OpenSkinSettings() {
    // The application name stays empty, so the values live at the level of the organization name
    // alone.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("VexoShow"));
}

QString SkinsFolder(const QString& exeDir) {
    // applicationDirPath has no trailing slash, so the slash added here lets callers append a bare
    // file name directly, e.g. "/app" gives "/app/skins/".
    return exeDir + QStringLiteral("/skins/");
}

void LoadSkinSettings(QSettings& settings, TSkinData& skin) {
    // The settings exist from the first start on, even while empty.
    const QString fileName = settings.fileName();
    // Only a file-backed location is created; a name that is not an absolute path, as for the
    // Windows registry, is left to QSettings.
    if (QDir::isAbsolutePath(fileName) && !QFile::exists(fileName)) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile created(fileName);
        // Append creates the empty file without truncating anything; a failure is only logged and
        // loading goes on.
        if (!created.open(QIODevice::WriteOnly | QIODevice::Append))
            std::fprintf(stderr, "skin settings not created: %s\n", qPrintable(fileName));
    }
    // Turning the skin off first means every early return below leaves it off.
    skin.SetActive(false);
    const QVariant path = settings.value(PathValue);
    const QVariant isSkin = settings.value(IsSkinValue);
    bool isInt = false;
    // The flag separates a missing or non-numeric switch from a stored 0.
    const int on = isSkin.toInt(&isInt);
    if (settings.status() != QSettings::NoError || !path.isValid() || !isInt) {
        // A failed read, a missing path or an unreadable switch also forgets the skin file.
        skin.SetSkinFile(QString());
        return;
    }
    // When the path is empty or names no file, the skin stays off but keeps whatever file it held
    // before.
    const QString file = path.toString();
    // A stored skin whose file is gone is ignored.
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        skin.SetSkinFile(file);
        // Only a stored 1 turns the skin on; 0 or any other integer leaves it off.
        skin.SetActive(on == 1);
    }
}

TSknSetupFrm::TSknSetupFrm(TSkinData& skin, QWidget* parent)
    : QDialog(parent), ExeDir(QCoreApplication::applicationDirPath()), FSkin(skin) {
    setWindowTitle(QStringLiteral("皮肤设置"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    // A typed name is a choice, not an item to add to the list of the folder's skins.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    auto* group = new QGroupBox(this);
    RadioNoSkin = new QRadioButton(QStringLiteral("无皮肤"), group);
    RadioSkin = new QRadioButton(QStringLiteral("有皮肤"), group);
    RadioSkin->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RadioNoSkin);
    groupLayout->addWidget(RadioSkin);
    auto* body = new QVBoxLayout;
    body->addWidget(ComboBox1);
    body->addWidget(group);
    DialogKit::AddButtons(this, body, Button1, Button2);
    // textActivated fires when an item is picked or Enter is pressed in the edit field, so a typed
    // name is previewed on Enter as well.
    connect(ComboBox1, &QComboBox::textActivated, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, &TSknSetupFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSknSetupFrm::Button2Click);
    // Made when opened, gone when closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TSknSetupFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show started by the program refills the list; a spontaneous one from the window
    // system, such as restoring from minimized, keeps the current choice.
    if (!event->spontaneous()) FormShow();
}

void TSknSetupFrm::FormShow() {
    QDir folder(SkinsFolder(ExeDir));
    // Only files are listed, hidden and system ones included.
    QStringList names = folder.entryList({QStringLiteral("*.skn")},
                                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& name) { return !name.contains(QLatin1Char('.')); });
    // Case-insensitive order, e.g. "b.skn" before "C.skn".
    names.sort(Qt::CaseInsensitive);
    // Clearing first means a reshow lists the folder anew instead of appending to the old list.
    ComboBox1->clear();
    ComboBox1->addItems(names);
    // The skin in use, when the folder holds it, is shown with its switch.
    const QString inUse = FSkin.SkinFile();
    // A match by bare name is then confirmed by comparing full paths, so an in-use
    // "/elsewhere/a.skn" does not select the folder's "a.skn".
    const qsizetype shown = inUse.isEmpty() ? -1 : names.indexOf(QFileInfo(inUse).fileName());
    if (shown >= 0 && QFileInfo(inUse) == QFileInfo(SkinsFolder(ExeDir) + names[shown])) {
        ComboBox1->setCurrentIndex(int(shown));
        (FSkin.Active() ? RadioSkin : RadioNoSkin)->setChecked(true);
    } else if (!names.isEmpty()) {
        // The first file is shown and the radio buttons keep their earlier state.
        ComboBox1->setCurrentIndex(0);
    }
}

QString TSknSetupFrm::ChosenSkinFile() const {
    // Only a bare file name inside the skins folder counts, whatever was typed.
    const QString file = SkinsFolder(ExeDir) + QFileInfo(ComboBox1->currentText()).fileName();
    // Empty unless that is an existing regular file, so a folder or a missing name yields empty.
    return QFileInfo(file).isFile() ? file : QString();
}

void TSknSetupFrm::ComboBox1Change() {
    const QString file = ChosenSkinFile();
    // An unknown name is ignored quietly here; Button1Click is where it is refused with a message.
    if (file.isEmpty()) return;
    FSkin.SetSkinFile(file);
    // A preview always switches the skin on, in the shared skin and in the radio buttons alike.
    FSkin.SetActive(true);
    RadioSkin->setChecked(true);
}

void TSknSetupFrm::Button1Click() {
    // Only a bare file name inside the skins folder is stored, whatever was typed.
    const QString name = QFileInfo(ComboBox1->currentText()).fileName();
    // An empty name is not refused: it stores the folder path itself, which LoadSkinSettings later
    // ignores because it is no file.
    if (!name.isEmpty() && ChosenSkinFile().isEmpty()) {
        FHost->MessageBox(QStringLiteral("皮肤文件“%1”不存在").arg(name), QStringLiteral("警告"),
                          TMsgIcon::Warning);
        return;
    }
    QString path;
    bool on = false;
    // An empty OpenSettings, or settings that cannot be written, leave path empty and on false, so
    // the skin is cleared and turned off while the dialog still accepts.
    std::unique_ptr<QSettings> settings = OpenSettings ? OpenSettings() : nullptr;
    if (settings && settings->isWritable()) {
        path = SkinsFolder(ExeDir) + name;
        settings->setValue(PathValue, path);
        on = RadioSkin->isChecked();
        settings->setValue(IsSkinValue, on ? 1 : 0);
        // sync writes at once, so status reports a failed write here.
        settings->sync();
        if (settings->status() != QSettings::NoError) {
            std::fprintf(stderr, "skin settings not written: %s\n", qPrintable(settings->fileName()));
            // A failed write also clears and turns off the skin.
            path.clear();
            on = false;
        }
    }
    // The skin takes the values just stored, not the radio buttons directly.
    FSkin.SetSkinFile(path);
    FSkin.SetActive(on);
    accept();
}

void TSknSetupFrm::Button2Click() {
    reject();
}
