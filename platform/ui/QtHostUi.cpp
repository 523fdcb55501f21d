#include "platform/ui/QtHostUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <iterator>

#include "platform/ui/DialogKit.h"

TMsgResult QtHostUi::MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                                TMsgButtons buttons) {
    QMessageBox box(Parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case TMsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case TMsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TMsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case TMsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // The system's boxes carry Chinese button texts.
    auto add = [&](QMessageBox::StandardButton b, const char* label) {
        box.addButton(b)->setText(QString::fromUtf8(label));
    };
    switch (buttons) {
    case TMsgButtons::Ok: add(QMessageBox::Ok, "确定"); break;
    case TMsgButtons::OkCancel:
        add(QMessageBox::Ok, "确定");
        add(QMessageBox::Cancel, "取消");
        break;
    case TMsgButtons::YesNo:
        add(QMessageBox::Yes, "是");
        add(QMessageBox::No, "否");
        break;
    case TMsgButtons::YesNoCancel:
        add(QMessageBox::Yes, "是");
        add(QMessageBox::No, "否");
        add(QMessageBox::Cancel, "取消");
        break;
    }
    // A box sizes itself to its text and buttons only; a short text under a longer caption would
    // leave the title bar too narrow for the caption ("V…").
    const int titleWidth = DialogKit::TitleBarWidth(caption);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Busy cursors are lifted while the user reads the box.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    switch (r) {
    case QMessageBox::Ok: return TMsgResult::Ok;
    case QMessageBox::Yes: return TMsgResult::Yes;
    case QMessageBox::No: return TMsgResult::No;
    default: return TMsgResult::Cancel;
    }
}

namespace {
// A file dialog that has just closed still covers the window until the window system's events
// are handled: they are, so that no dialog stays frozen on screen while the file is read.
void LetDialogGo() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The columns of the file system model's detail view.
constexpr int NameColumn = 0;
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;

// The detail view of a file dialog in the programs' language: the file system model writes sizes
// and dates in the session's own locale (often C: "10 bytes", "15 Dec 2026"), so they are written
// again from the model's figures in the default locale. Types come from `TFileTypes`.
class TFileDetailsModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        QVariant shown = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || (index.column() != SizeColumn && index.column() != DateColumn))
            return shown;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Folders show no size; an entry not yet read shows nothing either.
        if (!files || shown.toString().isEmpty()) return shown;
        const QModelIndex source = mapToSource(index);
        if (index.column() == SizeColumn) return FileSizeText(files->size(source));
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

// The type column in Chinese: Qt's own provider names folders in English ("Folder") and files by
// the desktop's description of their type, English for many and unrelated to the programs' own
// files (a chip image .pps as a slide show). The file model asks it on the window's thread only;
// the icons stay Qt's.
class TFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override { return FileTypeText(info); }
};

// One provider serves every dialog and lives as long as the program, so no dialog's model outlives it.
TFileTypes& FileTypes() {
    static auto* types = new TFileTypes;
    return *types;
}

// The widest of `texts` in `metrics`.
int Widest(const QFontMetrics& metrics, const QStringList& texts) {
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// Every shape a size of the detail view takes: four digits before "字节", or four and two decimals
// before a unit; each digit is tried, since a font's digits may differ in width.
QStringList SizeSamples() {
    const QString point = QLocale().decimalPoint();
    QStringList samples;
    for (char d = '0'; d <= '9'; ++d) {
        const QString digits(4, QLatin1Char(d));
        samples << FileSizeText(0).replace(QLatin1Char('0'), digits);
        for (const char* unit : {"KB", "MB", "GB", "TB", "PB", "EB"})
            samples << QStringLiteral("%1%2%3 %4")
                           .arg(digits, point, QString(2, QLatin1Char(d)), QLatin1String(unit));
    }
    return samples;
}

// Dates of the detail view with two-digit months, days and hours, in the morning and afternoon
// (for a locale that writes them).
QStringList DateSamples() {
    const QLocale locale;
    const int year = QDate::currentDate().year();
    QStringList samples;
    for (int month = 1; month <= 12; ++month)
        for (int hour : {0, 10, 12, 22})
            samples << locale.toString(QDateTime(QDate(year, month, 28), QTime(hour, 58)),
                                       QLocale::ShortFormat);
    return samples;
}

// Qt's own file dialog in the programs' words: each filter shown by its description (the
// descriptions of the programs' filters carry their patterns already, and the pattern list Qt
// matches is added by `QtFilterFromSystem` behind them), types, sizes and dates in Chinese; it
// opens wide enough to show every column of its detail view whole.
class TFileDialog : public QFileDialog {
public:
    TFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filters)
        : QFileDialog(parent, title, folder, filters) {
        // What follows shapes Qt's dialog; a desktop's own dialog would show its own texts.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::HideNameFilterDetails);
        setIconProvider(&FileTypes());
        // The folders the model made on its creation (the path to the first folder) are named again.
        if (auto* files = findChild<QFileSystemModel*>()) {
            QEvent retranslate(QEvent::LanguageChange);
            QCoreApplication::sendEvent(files, &retranslate);
        }
        setProxyModel(new TFileDetailsModel(this));
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (!Fitted) {
            Fitted = true;
            FitToColumns();
        }
        QFileDialog::showEvent(event);
    }

private:
    // Sizes the columns to the widest text each shows in the view's font (the name column to a
    // long name) and the side bar to its places, then the dialog to both within the screen; on a
    // screen too narrow the name column gives way. Runs once the dialog is laid out, before it is
    // on the screen.
    void FitToColumns() {
        auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
        auto* places = findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        if (!tree || !splitter || splitter->count() != 2 || splitter->widget(0) != places) return;
        QHeaderView* header = tree->header();
        const QFontMetrics metrics(tree->font());
        QStyle* style = tree->style();
        // Room a cell leaves around its text, and a space each side to spare.
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) +
                           2 * metrics.horizontalAdvance(QLatin1Char(' '));
        const int icon = tree->iconSize().isValid()
                             ? tree->iconSize().width()
                             : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
        const int texts[] = {
            metrics.horizontalAdvance(QStringLiteral("文").repeated(20)) + icon + 4, // a long Chinese name
            Widest(metrics, SizeSamples()),
            // the longest type names, a suffix of four letters the longest of files'
            Widest(metrics, {QStringLiteral("快捷方式"), QStringLiteral("WWWW 文件")}),
            Widest(metrics, DateSamples()),
        };
        for (int column : {NameColumn, SizeColumn, TypeColumn, DateColumn})
            header->resizeSection(column, std::max(texts[column] + margin, header->sectionSizeHint(column)));

        // The view fills its page of the stack of views (detail and list; a dialog last left in list
        // view shows that one), less its frame and the vertical scroll bar, which comes as soon as
        // the folder fills the view.
        const auto* views = qobject_cast<const QStackedWidget*>(tree->parentWidget()->parentWidget());
        int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
        if (style->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, tree))
            scrollBar += style->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, tree);
        const int room =
            (views ? views->contentsRect().width() : tree->width()) - 2 * tree->frameWidth() - scrollBar;
        const QList<int> parts = splitter->sizes();
        const int side = std::max(parts[0], places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                                                2 * metrics.horizontalAdvance(QLatin1Char(' ')));
        const int wanted = width() + header->length() - room + side - parts[0];
        const QRect area = screen()->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        const int newWidth = std::min(std::max(width(), wanted), area.width() - frame.width());
        // At least twenty-eight lines of the font high, so that a larger font shows as many files.
        const int newHeight =
            std::min(std::max(height(), 28 * metrics.height()), area.height() - frame.height());
        if (wanted > newWidth)
            header->resizeSection(NameColumn, std::max(header->sectionSize(NameColumn) - (wanted - newWidth),
                                                       header->sectionSizeHint(NameColumn)));
        resize(newWidth, newHeight);
        const QList<int> resized = splitter->sizes();
        splitter->setSizes({side, resized[0] + resized[1] - side});
        adjustPosition(parentWidget());
    }

    bool Fitted = false;
};

// The index of the filter a dialog ended on; with its details hidden Qt names it by its description.
int FilterIndex(const QStringList& filters, const QString& selected) {
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i] == selected || FilterLabel(filters[i]) == selected) return i;
    return 0;
}

} // namespace

QString FileSizeText(qint64 bytes) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes < 1024) return QStringLiteral("%1 字节").arg(locale.toString(std::max<qint64>(bytes, 0)));
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024 && unit + 1 < int(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(locale.toString(value, 'f', 2), QLatin1String(units[unit]));
}

QString FileTypeText(const QFileInfo& info) {
    if (info.isRoot()) return QStringLiteral("驱动器");
    if (info.isDir()) return QStringLiteral("文件夹");
    if (info.isFile()) {
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
    // A link whose target is gone.
    if (info.isSymLink()) return QStringLiteral("快捷方式");
    return QStringLiteral("未知");
}

QString FilterLabel(const QString& qtFilter) {
    const int open = qtFilter.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !qtFilter.endsWith(QLatin1Char(')'))) return qtFilter.simplified();
    return qtFilter.left(open).simplified();
}

QString QtHostUi::OpenFileName(const QString& title, const QString& filter, const QString& folder) {
    const QStringList names = ChooseFiles(title, filter, folder, QFileDialog::ExistingFile);
    return names.isEmpty() ? QString() : names.front();
}

QStringList QtHostUi::OpenFileNames(const QString& title, const QString& filter, const QString& folder) {
    return ChooseFiles(title, filter, folder, QFileDialog::ExistingFiles);
}

QStringList QtHostUi::ChooseFiles(const QString& title, const QString& filter, const QString& folder,
                                  int fileMode) {
    TFileDialog dialog(Parent, title, folder, QtFilterFromSystem(filter));
    dialog.setFileMode(QFileDialog::FileMode(fileMode));
    const bool chosen = dialog.exec() == QDialog::Accepted;
    const QStringList names = chosen ? dialog.selectedFiles() : QStringList();
    LetDialogGo();
    return names;
}

QString QtHostUi::ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                                     const QString& defaultExt, int* chosenFilter) {
    const QString qtFilters = QtFilterFromSystem(filter);
    TFileDialog dialog(Parent, title, QString(), qtFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // One question before a file is replaced, asked by `SaveFileName` or by the caller in the
    // program's words, never a second one by the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultExt.isEmpty()) dialog.setDefaultSuffix(defaultExt);
    // An absolute name opens its folder; a name ending in a separator names the folder alone.
    const QFileInfo offered(fileName);
    if (!fileName.isEmpty() && offered.isAbsolute()) dialog.setDirectory(offered.absolutePath());
    if (!offered.fileName().isEmpty()) dialog.selectFile(offered.isAbsolute() ? offered.fileName() : fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (chosenFilter)
        *chosenFilter = FilterIndex(qtFilters.split(QStringLiteral(";;")), dialog.selectedNameFilter());
    return dialog.selectedFiles().front();
}

void QtHostUi::BeginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtHostUi::EndBusy() { QApplication::restoreOverrideCursor(); }

void QtHostUi::Progress(int percent) {
    if (percent < 0) {
        delete ProgressWindow;
        return;
    }
    if (!ProgressWindow) {
        ProgressWindow = new QProgressDialog(Parent);
        ProgressWindow->setCancelButton(nullptr);
        ProgressWindow->setRange(0, 100);
        // Quick operations finish before the window would appear.
        ProgressWindow->setMinimumDuration(400);
        ProgressWindow->setAutoClose(false);
        ProgressWindow->setAutoReset(false);
    }
    ProgressWindow->setValue(percent);
    // Reading runs on this thread: the window is drawn now, input waits until the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
