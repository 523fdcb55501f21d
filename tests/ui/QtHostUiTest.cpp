/*
 * Tests QtHostUi's file dialogs and message boxes by showing real Qt modal windows and answering
 * them from inside their own event loops. AnswerFileDialog handles one dialog through a
 * single-shot timer. ModalAnswerer polls on every idle pass and hands each new modal window to a
 * handler once, so a blocking call such as SaveFileName or OpenFileName can run to its end inside
 * the test. The cases cover the overwrite question, how filters are converted and labelled,
 * Chinese texts for sizes, types and dates, column widths, the reported filter, message box width
 * and Qt's translations. Tests that change the default locale or the application font set them
 * back from a copy taken first.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAction>
#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <deque>
#include <functional>
#include <limits>
#include <memory>

#include "platform/ui/QtHostUi.h"
#include "platform/ui/Translations.h"
#include "support/WindowCheck.h"

namespace {

/// Answers the next file dialog: picks the filter entry and the file name, then accepts.
void AnswerFileDialog(int filter, const QString& name) {
    // The timer fires only once the blocking SaveFileName call has entered the dialog's modal
    // loop, so activeModalWidget is the file dialog by then. An ASSERT failing here only returns
    // from this lambda.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // value() gives an empty QString for an index past the last filter rather than failing, so
        // a wrong index shows up as a wrong reported filter.
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        dialog->selectFile(name);
        // DirectConnection runs accept now, inside this callback, so the dialog's exec returns as
        // soon as the callback ends.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection); // its own accept is protected
    });
}

/// Answers every modal window that opens while it lives, each once, by its handler: file dialogs
/// by `OnFileDialog`, message boxes by `OnBox`. Unhandled ones are rejected.
struct ModalAnswerer {
    // A file dialog or box whose handler is empty falls through to the QDialog branch below and is
    // rejected, because both are QDialogs.
    std::function<void(QFileDialog&)> OnFileDialog;
    std::function<void(QMessageBox&)> OnBox;
    QTimer Poll;
    // QPointer entries become null when their window is deleted, so a new window that reuses a
    // freed address is not taken for one already answered.
    QList<QPointer<QWidget>> Seen;

    // An interval of 0 makes the timer fire on every idle pass of whichever event loop is running,
    // nested modal loops included. That is how it sees windows opened deep inside the call under
    // test.
    ModalAnswerer() {
        Poll.setInterval(0);
        QObject::connect(&Poll, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // A window answered by a queued accept stays the active modal widget for a few more
            // ticks; Seen keeps it from being answered again. A modal widget that is not a QDialog
            // is recorded and left alone.
            if (!w || Seen.contains(w)) return;
            Seen << w;
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && OnFileDialog)
                OnFileDialog(*dialog);
            else if (auto* box = qobject_cast<QMessageBox*>(w); box && OnBox)
                OnBox(*box);
            else if (auto* other = qobject_cast<QDialog*>(w))
                other->reject();
        });
        // Polling lasts as long as the answerer, because the timer is a member and stops when it
        // is destroyed.
        Poll.start();
    }
};

// Unlike AnswerFileDialog, accept is queued, so it runs from the dialog's own loop after the
// handler has returned.
void Accept(QFileDialog& dialog, const QString& name) {
    dialog.selectFile(name);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection); // its own accept is protected
}

// Creates or truncates the file and returns its name so it can be used inline. A failed open is a
// non-fatal expectation, and the write to the unopened file then just fails.
QString WrittenFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return name;
}

// Rejects a dialog when it goes, also when a check on it fails.
struct CloseWhenDone {
    QFileDialog& Dialog;
    // An ASSERT inside a handler returns from the lambda early. This destructor still rejects the
    // dialog then, so the blocking dialog call returns instead of leaving the test waiting on it.
    ~CloseWhenDone() { Dialog.reject(); }
};

// Lets the file dialog's model read the folder until `ready` holds (the model reads in a thread).
bool WaitFor(const std::function<bool()>& ready) {
    // At most 1000 rounds of event processing, each bounded at 10 ms, so the wait ends even if the
    // model never fills. The final call tells the caller which way it ended.
    for (int i = 0; i < 1000 && !ready(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ready();
}

} // namespace

// Each row lists the names to pick in successive dialogs and the answers to give the boxes. A
// dialog with no name left is cancelled, which makes SaveFileName return an empty string.
TEST(QtHostUi, ASaveOverAnExistingFileAsksOnceInTheProgramsWords) {
    QTemporaryDir dir;
    const QString existing = WrittenFile(dir.filePath("show.ctl"), "old");
    const QString fresh = dir.filePath("new.ctl");
    // Compared exactly with each box's text, so any change to the wording fails every row that
    // asks.
    const QString question = QStringLiteral("文件已存在是否覆盖此文件?");
    const struct {
        const char* row;
        QStringList names; // chosen in the dialogs shown, in order; the next one is cancelled
        // With Host, SaveFileName asks itself about an existing file; with Caller it returns the
        // existing name without a box.
        TReplaceQuestion asks;
        std::deque<QMessageBox::StandardButton> answers;
        QString result;
        QStringList boxes; // the questions seen
    } cases[] = {
        {"a new file", {fresh}, TReplaceQuestion::Host, {}, fresh, {}},
        {"replaced after 是", {existing}, TReplaceQuestion::Host, {QMessageBox::Yes}, existing, {question}},
        {"否 shows the dialog again", {existing}, TReplaceQuestion::Host, {QMessageBox::No}, {}, {question}},
        {"否, then another name",
         {existing, fresh},
         TReplaceQuestion::Host,
         {QMessageBox::No},
         fresh,
         {question}},
        {"the caller asks its own", {existing}, TReplaceQuestion::Caller, {}, existing, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QtHostUi ui;
        QStringList names = c.names, boxes;
        std::deque<QMessageBox::StandardButton> answers = c.answers;
        int dialogs = 0;
        ModalAnswerer answerer;
        answerer.OnFileDialog = [&](QFileDialog& dialog) {
            ++dialogs;
            // Every dialog must carry DontConfirmOverwrite, so Qt never asks on its own and the
            // boxes list holds only the program's question.
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            if (names.isEmpty()) {
                dialog.reject();
                return;
            }
            Accept(dialog, names.takeFirst());
        };
        answerer.OnBox = [&](QMessageBox& box) {
            boxes << box.text();
            // Once the scripted answers run out the box gets Cancel. A box with no button for the
            // answer is rejected.
            const auto answer = answers.empty() ? QMessageBox::Cancel : answers.front();
            if (!answers.empty()) answers.pop_front();
            if (QAbstractButton* b = box.button(answer))
                b->click();
            else
                box.reject();
        };
        EXPECT_EQ(ui.SaveFileName(QStringLiteral("保存文件"), QStringLiteral("动画文件(*.ctl)|*.ctl"),
                                  QString(), QStringLiteral("ctl"), nullptr, c.asks),
                  c.result);
        EXPECT_EQ(boxes, c.boxes);
        // Traced for "否 shows the dialog again": one name plus one cancelled dialog because the
        // result is empty, so 1 + 1 = 2 dialogs.
        EXPECT_EQ(dialogs, c.names.size() + (c.result.isEmpty() ? 1 : 0));
    }
}

// A system filter alternates label and patterns, separated by '|'. Qt's form puts the patterns,
// space-separated and in parentheses, after each label and joins entries with ";;". The filter box
// must still show each label only once. The last row's label opens with a full-width parenthesis.
TEST(QtHostUi, FileDialogsShowEachFilterOnce) {
    const struct {
        QString system;
        QString qt;         // the filters Qt's dialog is given: the patterns it matches behind each
        QStringList labels; // what its filter box shows
    } cases[] = {
        {"动画文件(*.ctl)|*.ctl", "动画文件(*.ctl) (*.ctl)", {"动画文件(*.ctl)"}},
        {"所有播放文件(*.AVI,*.CTL,*.TOL)|*.AVI;*.CTL;*.TOL;*.cbt|AVI文件(*.AVI)|*.AVI",
         "所有播放文件(*.AVI,*.CTL,*.TOL) (*.AVI *.CTL *.TOL *.cbt);;AVI文件(*.AVI) (*.AVI)",
         {"所有播放文件(*.AVI,*.CTL,*.TOL)", "AVI文件(*.AVI)"}},
        {"图片文件(*.bmp;*.png)|*.bmp;*.png|*.*|*.*",
         "图片文件(*.bmp;*.png) (*.bmp *.png);;*.* (*.*)",
         {"图片文件(*.bmp;*.png)", "*.*"}},
        {"网格文件（*.tol)|*.tol", "网格文件（*.tol) (*.tol)", {"网格文件（*.tol)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system.toStdString());
        EXPECT_EQ(QtFilterFromSystem(c.system), c.qt);
        for (bool save : {false, true}) {
            QtHostUi ui;
            QStringList shown;
            ModalAnswerer answerer;
            answerer.OnFileDialog = [&](QFileDialog& dialog) {
                // fileTypeCombo is the filter box of Qt's own dialog. If it is not found, shown
                // stays empty and the comparison below fails.
                if (auto* box = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                    for (int i = 0; i < box->count(); ++i)
                        shown << box->itemText(i);
                dialog.reject();
            };
            if (save)
                ui.SaveFileName(QString(), c.system);
            else
                ui.OpenFileName(QString(), c.system);
            EXPECT_EQ(shown, c.labels) << (save ? "save" : "open");
        }
    }
}

// Traced: 4608 / 1024 = 4.5 gives "4.50 KB", and 5 << 20 gives "5.00 MB". Up to 1023 bytes the
// count is whole; a negative size reads as 0. qint64's maximum lies just under 8 × 2^60 and rounds
// to "8.00 EB".
TEST(QtHostUi, FileSizesAreWrittenInChinese) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {-1, "0 字节"},
        {0, "0 字节"},
        {10, "10 字节"},
        {1023, "1023 字节"},
        {1024, "1.00 KB"},
        {4608, "4.50 KB"},
        {5 << 20, "5.00 MB"},
        {qint64(3) << 40, "3.00 TB"},
        {std::numeric_limits<qint64>::max(), "8.00 EB"},
    };
    // UseChineseLocale changes the process's default locale, which is set back from this copy when
    // the test ends.
    const QLocale before;
    UseChineseLocale();
    for (const auto& c : cases)
        EXPECT_EQ(FileSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    QLocale::setDefault(before);
}

// A -1 byte count makes a folder, whose size column is empty. The type comes from the last suffix
// in capitals, so "d.tol.bak" is a BAK file, and "README", with no suffix, is plain 文件.
TEST(QtHostUi, TheDetailViewShowsSizesTypesAndDatesInChinese) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        qint64 bytes; // -1: a folder
        const char* size;
        const char* type;
    } entries[] = {
        {"子文件夹", -1, "", "文件夹"},         {"b.tol", 10, "10 字节", "TOL 文件"},
        {"c.ctl", 4608, "4.50 KB", "CTL 文件"}, {"d.tol.bak", 1, "1 字节", "BAK 文件"},
        {"README", 0, "0 字节", "文件"},
    };
    for (const auto& e : entries)
        if (e.bytes < 0)
            QDir(dir.path()).mkdir(e.name);
        else
            WrittenFile(dir.filePath(e.name), QByteArray(e.bytes, '\x01'));
    const QLocale before;
    UseChineseLocale();
    QMap<QString, QStringList> rows; // entry → size, type, date as the view shows them
    QString ownFolder;               // the type of the dialog's folder, as its parent lists it
    QtHostUi ui;
    ModalAnswerer answerer;
    answerer.OnFileDialog = [&](QFileDialog& dialog) {
        // Lives to the end of the handler, so the dialog is rejected even when an ASSERT below
        // returns early.
        const CloseWhenDone closing(dialog);
        auto* view = dialog.proxyModel();
        // The view reads the file system model through a proxy. Without one, files stays null and
        // the ASSERT stops the handler.
        auto* files = view ? qobject_cast<QFileSystemModel*>(view->sourceModel()) : nullptr;
        ASSERT_NE(files, nullptr) << "the detail view shows the file system through a proxy";
        for (const auto& e : entries) {
            const QModelIndex entry = view->mapFromSource(files->index(dir.filePath(e.name)));
            // The model fills its columns from another thread; a non-empty date in column 3 is
            // taken to mean the whole row has been read.
            ASSERT_TRUE(WaitFor([&] { return !entry.siblingAtColumn(3).data().toString().isEmpty(); }))
                << e.name;
            QStringList shown;
            for (int column : {1, 2, 3})
                shown << entry.siblingAtColumn(column).data().toString();
            rows[e.name] = shown;
        }
        // The folder's own row exists because the model has loaded every folder on the way to it;
        // its type is read from column 2 like any other entry.
        ownFolder = view->mapFromSource(files->index(dir.path())).siblingAtColumn(2).data().toString();
    };
    ui.OpenFileName(QString(), QStringLiteral("所有文件(*)|*"), dir.path());
    QLocale::setDefault(before);
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        // The expected date uses an explicit Chinese locale, because the default locale has
        // already been set back on the line above.
        const QString date =
            QLocale(QLocale::Chinese, QLocale::China)
                .toString(QFileInfo(dir.filePath(e.name)).lastModified(), QLocale::ShortFormat);
        EXPECT_EQ(rows.value(e.name).join(" | ").toStdString(),
                  QStringList({QString::fromUtf8(e.size), QString::fromUtf8(e.type), date})
                      .join(" | ")
                      .toStdString());
    }
    EXPECT_EQ(ownFolder, QStringLiteral("文件夹"));
    // What the dialog lists only on request: the root and a link whose target is gone.
    EXPECT_EQ(FileTypeText(QFileInfo(QStringLiteral("/"))), QStringLiteral("驱动器"));
    // Creates a link to "gone", which is never created, so its target does not exist.
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("link")));
    EXPECT_EQ(FileTypeText(QFileInfo(dir.filePath("link"))), QStringLiteral("快捷方式"));
}

TEST(QtHostUi, TheFileDialogOpensWithEveryColumnWhole) {
    // The widest texts each column shows: a long Chinese name, "1023.99 MB", "JPEG 文件" and a
    // date with two-digit month, day and hour; more files than the view shows at once.
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("子文件夹"));
    const QDateTime wide(QDate(2026, 12, 28), QTime(22, 58));
    QList<std::pair<QString, qint64>> files = {
        {QStringLiteral("春节灯光秀_第10段最终版.tol"), 1023},
        {QStringLiteral("big.bmp"), qint64(1024) * 1024 * 1024 - 10 * 1024},
        {QStringLiteral("图片.jpeg"), 10}};
    for (int i = 1; i <= 30; ++i)
        files.append({QStringLiteral("灯光_%1.tol").arg(i), 100});
    for (const auto& [name, bytes] : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize gives each file its length without writing data. Every file gets the same
        // modification time, so the date column is equally wide in each row.
        ASSERT_TRUE(f.resize(bytes)); // sparse
        ASSERT_TRUE(f.setFileTime(wide, QFileDevice::FileModificationTime));
    }
    const QString filter = QStringLiteral("所有文件(*)|*");
    const QLocale locale;
    UseChineseLocale();
    const QFont font = QApplication::font();
    const struct {
        int points; // 0: the desktop's
        bool save;
        bool listView; // the dialog was last left in list view, then shows its details
    } cases[] = {{0, false, false}, {0, true, true}, {14, false, true}, {14, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, " << (c.save ? "save" : "open")
                                        << (c.listView ? ", from list view" : ""));
        QFont shown = font;
        if (c.points) shown.setPointSize(c.points);
        QApplication::setFont(shown);
        QtHostUi ui;
        ModalAnswerer answerer;
        // The first dialog is only put into list view and rejected; the checked dialog must then
        // open in list view, and is switched to details.
        if (c.listView) { // Qt's dialogs remember their view for the next one
            answerer.OnFileDialog = [](QFileDialog& dialog) {
                dialog.setViewMode(QFileDialog::List);
                dialog.reject();
            };
            ui.OpenFileName(QString(), filter, dir.path());
        }
        bool checked = false;
        answerer.OnFileDialog = [&](QFileDialog& dialog) {
            const CloseWhenDone closing(dialog);
            EXPECT_EQ(dialog.viewMode(), c.listView ? QFileDialog::List : QFileDialog::Detail);
            dialog.setViewMode(QFileDialog::Detail);
            auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(tree, nullptr);
            // Ready once every row has a date, the row count is every file plus the folder, and
            // the vertical scroll bar is shown, so its width is taken from the viewport.
            ASSERT_TRUE(WaitFor([&] {
                const QModelIndex root = tree->rootIndex();
                for (int row = 0; row < tree->model()->rowCount(root); ++row)
                    if (tree->model()->index(row, 3, root).data().toString().isEmpty()) return false;
                // The folder fills the view: its scroll bar is shown.
                return tree->model()->rowCount(root) == files.size() + 1 &&
                       tree->verticalScrollBar()->isVisible();
            }));
            QHeaderView* header = tree->header();
            const QAbstractItemView& view = *tree; // what the view finds its cells need
            const QRect screen = dialog.screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(dialog.frameGeometry()));
            // Only a dialog as wide as the screen shortens its names.
            const bool roomy = dialog.frameGeometry().width() < screen.width();
            for (int column = roomy ? 0 : 1; column < 4; ++column)
                EXPECT_LE(view.sizeHintForColumn(column), header->sectionSize(column)) << "column " << column;
            for (int column = 0; column < 4; ++column)
                EXPECT_LE(header->sectionSizeHint(column), header->sectionSize(column))
                    << "column " << column;
            // The header's total length fitting the viewport means no column runs past the right
            // edge.
            EXPECT_LE(header->length(), tree->viewport()->width()) << "every column inside the view";
            auto* places = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
            ASSERT_NE(places, nullptr);
            EXPECT_LE(places->sizeHintForColumn(0), places->viewport()->width()) << "the places beside";
            EXPECT_EQ(WindowCheck::CutControls(dialog), "");
            checked = true;
        };
        // For a save, the folder is passed as a name ending in '/', with no file name after it.
        c.save ? ui.SaveFileName(QString(), filter, dir.path() + QLatin1Char('/'))
               : ui.OpenFileName(QString(), filter, dir.path());
        EXPECT_TRUE(checked);
    }
    QApplication::setFont(font);
    QLocale::setDefault(locale);
}

TEST(QtHostUi, TheSaveDialogReportsTheFilterItEndedOn) {
    QTemporaryDir dir;
    QtHostUi ui;
    const QString filter = QStringLiteral("芯片文件(*.obj)|*.obj|芯片文件(*.bin)|*.bin");
    for (int chosen : {1, 0}) {
        int reported = -1;
        AnswerFileDialog(chosen, dir.filePath("show"));
        // The chosen name has no suffix and "obj" is the default extension, so both rows expect
        // show.obj, even when the reported filter is the second one.
        const QString name = ui.SaveFileName(QStringLiteral("27C64(芯片)"), filter, QString(),
                                             QStringLiteral("obj"), &reported);
        EXPECT_EQ(name, dir.filePath("show.obj"));
        EXPECT_EQ(reported, chosen);
    }
    // Without a place for the answer the dialog works as before.
    AnswerFileDialog(1, dir.filePath("plain.obj"));
    EXPECT_EQ(ui.SaveFileName(QString(), filter), dir.filePath("plain.obj"));
}

// The text is a single character, so the caption sets the box's width, and it is checked at small,
// medium and large font sizes.
TEST(QtHostUi, AMessageBoxIsWideEnoughForItsCaption) {
    QtHostUi ui;
    const QFont before = QApplication::font();
    for (int points : {8, 12, 24}) {
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (const QString& caption : {QStringLiteral("VexoSampler"), QStringLiteral("警告")}) {
            SCOPED_TRACE(points);
            int width = 0;
            // The box is measured from inside its modal loop, once it has been laid out and shown.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                width = box->width();
                box->accept();
            });
            ui.MessageBox(QStringLiteral("好"), caption, TMsgIcon::None);
            EXPECT_GE(width, WindowCheck::TitleBarWidth(caption)) << caption.toStdString();
        }
    }
    QApplication::setFont(before);
}

TEST(QtHostUi, QtsOwnDialogsSpeakChineseWhenItsTranslationsAreInstalled) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "Qt's Chinese translations (qt6-translations-l10n) are not installed in " << qPrintable(folder);
    ASSERT_TRUE(InstallQtChineseTexts());
    EXPECT_TRUE(InstallQtChineseTexts()) << "a second call keeps the texts";
    // The file dialog's labels and the standard buttons.
    for (const auto& [context, text] : {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "File &name:"},
                                        std::pair{"QPlatformTheme", "Save"}, std::pair{"QPlatformTheme", "Cancel"}}) {
        // translate returns the source text unchanged when no translation is found, so a different
        // text containing Han characters proves the Chinese file was loaded.
        const QString shown = QCoreApplication::translate(context, text);
        EXPECT_NE(shown, QString::fromLatin1(text)) << text;
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << text << " → " << shown.toStdString();
    }
    // Every text of the programs' file dialogs a user reads: labels, buttons, tool tips, the items
    // of the context menus and of the header's menu, the column titles.
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (bool save : {false, true}) {
        QStringList texts;
        QtHostUi ui;
        ModalAnswerer answerer;
        answerer.OnFileDialog = [&](QFileDialog& dialog) {
            for (const QWidget* w : dialog.findChildren<QWidget*>()) {
                if (auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
                if (auto* button = qobject_cast<const QAbstractButton*>(w)) texts << button->text();
                texts << w->toolTip();
            }
            for (const QAction* action : dialog.findChildren<QAction*>())
                texts << action->text() << action->toolTip();
            if (const auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
                for (int column = 0; column < tree->model()->columnCount(tree->rootIndex()); ++column)
                    texts << tree->model()->headerData(column, Qt::Horizontal).toString();
            dialog.reject();
        };
        const QString filter = QStringLiteral("动画文件(*.ctl)|*.ctl");
        save ? ui.SaveFileName(QString(), filter) : ui.OpenFileName(QString(), filter);
        // Widgets without a tool tip add empty strings, which are dropped before counting. At
        // least 20 texts must remain, and each must contain a Han character.
        texts.removeAll(QString());
        EXPECT_GE(texts.size(), 20) << (save ? "save" : "open");
        for (const QString& text : texts)
            EXPECT_TRUE(text.contains(han)) << (save ? "save: " : "open: ") << text.toStdString();
    }
}
