#include "platform/ui/QtHostUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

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
} // namespace

QString QtHostUi::OpenFileName(const QString& title, const QString& filter, const QString& folder) {
    const QString name = QFileDialog::getOpenFileName(Parent, title, folder, QtFilterFromSystem(filter));
    LetDialogGo();
    return name;
}

QStringList QtHostUi::OpenFileNames(const QString& title, const QString& filter, const QString& folder) {
    const QStringList names = QFileDialog::getOpenFileNames(Parent, title, folder, QtFilterFromSystem(filter));
    LetDialogGo();
    return names;
}

QString QtHostUi::SaveFileName(const QString& title, const QString& filter, const QString& fileName,
                               const QString& defaultExt, int* chosenFilter) {
    const QString qtFilters = QtFilterFromSystem(filter);
    QFileDialog dialog(Parent, title, QString(), qtFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!defaultExt.isEmpty()) dialog.setDefaultSuffix(defaultExt);
    // An absolute name opens its folder; a name ending in a separator names the folder alone.
    const QFileInfo offered(fileName);
    if (!fileName.isEmpty() && offered.isAbsolute()) dialog.setDirectory(offered.absolutePath());
    if (!offered.fileName().isEmpty()) dialog.selectFile(offered.isAbsolute() ? offered.fileName() : fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (chosenFilter)
        *chosenFilter =
            std::max<int>(0, int(qtFilters.split(QStringLiteral(";;")).indexOf(dialog.selectedNameFilter())));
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
