/*
 * A palette-file chooser dialog: it browses folders for palette files, previews the colours of the
 * file clicked, and on "确定" loads that file into the palette window. The constructor builds the
 * lists and wires their signals, then opens the process's current folder. SetDirectory is the
 * single path that changes the folder: it stores the cleaned absolute path in FDirectory and
 * refills the drive box, the folder list and the file list, in that order. A click on a file and
 * the OK button both read the file the same way: .col through the palette window and .txt through
 * LoadTextFile. Only a good reading on OK touches the palette being edited.
 */
#include "editors/Unit5.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/ColorUnit.h"
#include "studio/grid/PaletteFile.h"

using namespace PaletteFile;

namespace {

// Labels and masks alternate, separated by '|'; the constructor takes them in pairs as combo text
// and item data.
const char* const FileFilter = "调色盘文件(*.col)|*.col|调色盘文件(*.txt)|*.txt|All files (*.*)|*.*";

// Size of the preview, that of the editor's palette strip.
constexpr int PreviewWidth = 353;
constexpr int PreviewHeight = 34;

// The colours a reading set before it stopped.
std::vector<TColor> ColoursRead(const TPaletteRead& r) {
    // A good reading keeps every colour read.
    if (r.Ok()) return r.Colours;
    // A failed reading with no positive error line previews nothing.
    if (r.ErrorLine <= 0) return {};
    // Otherwise the first ErrorLine colours are kept, capped at the number read: ErrorLine 3 with
    // 5 colours read gives 3, and ErrorLine 8 with 5 gives 5.
    return std::vector<TColor>(r.Colours.begin(),
                               r.Colours.begin() + std::min<size_t>(size_t(r.ErrorLine), r.Colours.size()));
}

} // namespace

TForm5::TForm5(TColorFrm* colorFrm, HostUi* ui, QWidget* parent)
    : QDialog(parent), ColorFrm(colorFrm), Ui(ui), FMask(QStringLiteral("*.col")) {
    setWindowTitle(QStringLiteral("调色盘"));
    auto* main = new QVBoxLayout(this);
    auto* lists = new QGridLayout();

    DriveComboBox1 = new QComboBox(this);
    DirLabel = new QLabel(this);
    DirectoryListBox1 = new QListWidget(this);
    FileListBox1 = new QListWidget(this);
    FilterComboBox1 = new QComboBox(this);
    const QStringList parts = QString::fromUtf8(FileFilter).split(QLatin1Char('|'));
    // Steps two parts at a time, so 6 parts give 3 filters; an unpaired trailing part is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // "*.*" means every file.
        const QString mask = parts[i + 1] == QStringLiteral("*.*") ? QStringLiteral("*") : parts[i + 1];
        FilterComboBox1->addItem(parts[i], mask);
    }
    lists->addWidget(FileListBox1, 0, 0, 2, 1);
    lists->addWidget(DirLabel, 0, 1);
    lists->addWidget(DirectoryListBox1, 1, 1);
    lists->addWidget(FilterComboBox1, 2, 0);
    lists->addWidget(DriveComboBox1, 2, 1);
    main->addLayout(lists);

    Panel1 = new QLabel(QStringLiteral("-----空-----"), this);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel is 4 pixels larger than the strip each way, so the image placed at (2, 2) sits
    // inside the sunken frame.
    Panel1->setFixedSize(PreviewWidth + 4, PreviewHeight + 4);
    Image1 = new TColorImage(PreviewWidth, PreviewHeight, Panel1);
    Image1->move(2, 2);
    // The image stays hidden until the first preview, so the panel's placeholder text shows until
    // then.
    Image1->hide();
    main->addWidget(Panel1, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout();
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    main->addLayout(buttons);

    // Index -1 (an empty box) is ignored.
    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (DriveComboBox1->currentIndex() >= 0) SetDirectory(DriveComboBox1->currentText());
    });
    // The folder list is refilled after the activation has been delivered, not inside it.
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Items carry their full path as user data, because the visible text is indented and
        // shortened.
        const QString path = item->data(Qt::UserRole).toString();
        // clear() inside the refill would delete the item whose activation is still being
        // delivered, so the refill is queued.
        QMetaObject::invokeMethod(
            this, [this, path] { SetDirectory(path); }, Qt::QueuedConnection);
    });
    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, &TForm5::FilterChange);
    connect(FileListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) FileListBox1Click();
    });
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Starts in the process's current folder; a path that is not a folder leaves the lists empty.
    SetDirectory(QDir::currentPath());
}

TForm5::~TForm5() = default;

void TForm5::SetDirectory(const QString& path) {
    const QFileInfo info(path);
    // A path that is not a folder is ignored, and the lists keep showing the previous folder.
    if (!info.isDir()) return;
    FDirectory = QDir::cleanPath(info.absoluteFilePath());
    // All three refills read FDirectory, so it must be set first.
    FillDrives();
    FillDirectories();
    FillFiles();
}

void TForm5::FillDrives() {
    // "/" is always offered, together with every valid, ready mounted volume and the current
    // folder's own root; duplicates are then removed and the list sorted.
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady()) roots << s.rootPath();
    const QString current = QStorageInfo(FDirectory).rootPath();
    if (!current.isEmpty()) roots << current;
    roots.removeDuplicates();
    roots.sort();
    // Without the blocker, setCurrentIndex would emit currentIndexChanged and call SetDirectory
    // again from inside SetDirectory, endlessly.
    const QSignalBlocker block(DriveComboBox1);
    DriveComboBox1->clear();
    DriveComboBox1->addItems(roots);
    // indexOf returns -1 for a root not in the list; max turns that into the first entry.
    DriveComboBox1->setCurrentIndex(std::max<int>(int(roots.indexOf(current.isEmpty() ? "/" : current)), 0));
}

void TForm5::FillDirectories() {
    DirLabel->setText(FDirectory);
    DirectoryListBox1->clear();
    // The path from the root down to the folder, then its sub-folders one step further in.
    QStringList chain;
    // Walks up with cdUp, prepending each folder, so the chain runs from the root down to
    // FDirectory.
    for (QDir d(FDirectory);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        // The root keeps its full path and every deeper folder shows only its name, indented two
        // spaces per level: /home/a lists "/", "  home", "    a".
        const QString name = depth == 0 ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, DirectoryListBox1);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    // Highlights FDirectory itself, which is the last entry of the chain.
    DirectoryListBox1->setCurrentRow(int(chain.size()) - 1);
    const QDir dir(FDirectory);
    // After the chain loop, depth equals the chain length, so the sub-folders are indented one
    // level below FDirectory: six spaces for /home/a.
    for (const QString& sub :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, DirectoryListBox1);
        item->setData(Qt::UserRole, dir.absoluteFilePath(sub));
    }
}

void TForm5::FillFiles() {
    // Blocked so that clearing and refilling do not fire currentRowChanged and start a preview.
    const QSignalBlocker block(FileListBox1);
    FileListBox1->clear();
    const QDir dir(FDirectory);
    FileListBox1->addItems(dir.entryList({FMask}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    // No file is chosen after a refill; the last preview stays on screen.
    FileListBox1->setCurrentRow(-1);
}

void TForm5::FilterChange() {
    // The item data already holds "*" in place of "*.*".
    FMask = FilterComboBox1->currentData().toString();
    FillFiles();
}

QString TForm5::FileName() const {
    const QListWidgetItem* item = FileListBox1->currentItem();
    // Both checks are needed: a current item can exist while the current row is -1.
    if (!item || FileListBox1->currentRow() < 0) return {};
    return QDir(FDirectory).absoluteFilePath(item->text());
}

bool TForm5::SelectFile(const QString& name) {
    // Only the first exact match is chosen.
    const QList<QListWidgetItem*> items = FileListBox1->findItems(name, Qt::MatchExactly);
    if (items.isEmpty()) return false;
    FileListBox1->setCurrentItem(items.front());
    return true;
}

void TForm5::ShowPreview(const std::vector<TColor>& colours) {
    Preview = colours;
    DrawPalette(Preview, Image1->Picture);
    Image1->show();
    Image1->Changed();
}

void TForm5::Warn(const QString& text) {
    // Without a HostUi the warning is dropped silently.
    if (Ui) Ui->MessageBox(text, QStringLiteral("警告"), TMsgIcon::Warning);
}

void TForm5::FileListBox1Click() {
    const QString file = FileName();
    if (file.isEmpty() || !ColorFrm) return;
    const QFileInfo info(file);
    const QString ext = info.suffix().toLower();
    // The "*" filter can list other files; these are neither previewed nor warned about.
    if (ext != QStringLiteral("col") && ext != QStringLiteral("txt")) return;
    // An empty file only shows the empty strip.
    if (info.size() == 0) {
        ShowPreview({});
        return;
    }
    TPaletteRead r;
    {
        // The busy cursor lasts only while the file is read.
        const TBusyCursor busy(Ui);
        r = ext == QStringLiteral("col") ? ColorFrm->LoadFromFile(file) : LoadTextFile(file);
    }
    // A partial reading is still previewed, after the warning, up to the point where it stopped.
    if (!r.Ok()) Warn(r.Error);
    ShowPreview(ColoursRead(r));
}

void TForm5::Button1Click() {
    const QString file = FileName();
    if (file.isEmpty() || !ColorFrm) return;
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != QStringLiteral("col") && ext != QStringLiteral("txt")) return;
    TPaletteRead r;
    {
        const TBusyCursor busy(Ui);
        r = ext == QStringLiteral("col") ? ColorFrm->LoadFromFile(file) : LoadTextFile(file);
    }
    // A reading that stopped leaves the palette being edited as it was; the chooser stays open.
    if (!r.Ok()) {
        Warn(r.Error);
        return;
    }
    ColorFrm->SetEditPalette(r.Colours);
    // Only a .txt file also sets the host's current colour, to its first colour, and only when it
    // has one and a host exists.
    if (ext == QStringLiteral("txt") && !r.Colours.empty() && ColorFrm->Host())
        ColorFrm->Host()->SetCurrentColor(r.Colours.front());
    // Closes the dialog with an accepted result.
    accept();
}
