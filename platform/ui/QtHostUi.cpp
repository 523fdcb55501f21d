#include "platform/ui/QtHostUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <iterator>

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
    // leave the title bar too narrow for the caption ("V…"). The window system draws the caption
    // in a font like the application's, often bold, beside an icon and up to three buttons.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int titleWidth = title.horizontalAdvance(caption) + 8 * title.height();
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
constexpr int SizeColumn = 1;
constexpr int DateColumn = 3;

// The detail view of a file dialog in the programs' language: the file system model writes sizes
// and dates in the session's own locale (often C: "10 bytes", "15 Dec 2026"), so they are written
// again from the model's figures in the default locale. Types are already in the default locale.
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

// Qt's dialog shows each filter's description only ("动画文件(*.ctl)"): the descriptions of the
// programs' filters carry their patterns already, and the pattern list Qt matches is added by
// `QtFilterFromSystem` behind them.
void PrepareDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setProxyModel(new TFileDetailsModel(&dialog));
}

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
    QFileDialog dialog(Parent, title, folder, QtFilterFromSystem(filter));
    PrepareDialog(dialog);
    dialog.setFileMode(QFileDialog::FileMode(fileMode));
    const bool chosen = dialog.exec() == QDialog::Accepted;
    const QStringList names = chosen ? dialog.selectedFiles() : QStringList();
    LetDialogGo();
    return names;
}

QString QtHostUi::ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                                     const QString& defaultExt, int* chosenFilter) {
    const QString qtFilters = QtFilterFromSystem(filter);
    QFileDialog dialog(Parent, title, QString(), qtFilters);
    PrepareDialog(dialog);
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
