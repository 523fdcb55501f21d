#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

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
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection); // its own accept is protected
    });
}

/// Answers every modal window that opens while it lives, each once, by its handler: file dialogs
/// by `OnFileDialog`, message boxes by `OnBox`. Unhandled ones are rejected.
struct ModalAnswerer {
    std::function<void(QFileDialog&)> OnFileDialog;
    std::function<void(QMessageBox&)> OnBox;
    QTimer Poll;
    QList<QPointer<QWidget>> Seen;

    ModalAnswerer() {
        Poll.setInterval(0);
        QObject::connect(&Poll, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || Seen.contains(w)) return;
            Seen << w;
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && OnFileDialog)
                OnFileDialog(*dialog);
            else if (auto* box = qobject_cast<QMessageBox*>(w); box && OnBox)
                OnBox(*box);
            else if (auto* other = qobject_cast<QDialog*>(w))
                other->reject();
        });
        Poll.start();
    }
};

void Accept(QFileDialog& dialog, const QString& name) {
    dialog.selectFile(name);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection); // its own accept is protected
}

QString WrittenFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return name;
}

// Lets the file dialog's model read the folder until `ready` holds (the model reads in a thread).
bool WaitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 1000 && !ready(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ready();
}

} // namespace

TEST(QtHostUi, ASaveOverAnExistingFileAsksOnceInTheProgramsWords) {
    QTemporaryDir dir;
    const QString existing = WrittenFile(dir.filePath("show.ctl"), "old");
    const QString fresh = dir.filePath("new.ctl");
    const QString question = QStringLiteral("文件已存在是否覆盖此文件?");
    const struct {
        const char* row;
        QStringList names; // chosen in the dialogs shown, in order; the next one is cancelled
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
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            if (names.isEmpty()) {
                dialog.reject();
                return;
            }
            Accept(dialog, names.takeFirst());
        };
        answerer.OnBox = [&](QMessageBox& box) {
            boxes << box.text();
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
        EXPECT_EQ(dialogs, c.names.size() + (c.result.isEmpty() ? 1 : 0));
    }
}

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
    const QLocale before;
    UseChineseLocale();
    for (const auto& c : cases)
        EXPECT_EQ(FileSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    QLocale::setDefault(before);
}

TEST(QtHostUi, TheDetailViewShowsSizesTypesAndDatesInChinese) {
    QTemporaryDir dir;
    const QString text = WrittenFile(dir.filePath("b.tol"), "0123456789");
    const QString movie = WrittenFile(dir.filePath("c.ctl"), QByteArray(4608, '\x01'));
    const QLocale before;
    UseChineseLocale();
    const QRegularExpression han(QStringLiteral("\\p{Han}")), latin(QStringLiteral("[A-Za-z]"));
    QMap<QString, QStringList> rows; // file → size, type, date as the view shows them
    QtHostUi ui;
    ModalAnswerer answerer;
    answerer.OnFileDialog = [&](QFileDialog& dialog) {
        // Closed also when a check below fails.
        const std::unique_ptr<QFileDialog, void (*)(QFileDialog*)> closing(
            &dialog, [](QFileDialog* d) { d->reject(); });
        auto* view = dialog.proxyModel();
        auto* files = view ? qobject_cast<QFileSystemModel*>(view->sourceModel()) : nullptr;
        ASSERT_NE(files, nullptr) << "the detail view shows the file system through a proxy";
        for (const QString& name : {text, movie}) {
            const QModelIndex file = files->index(name);
            ASSERT_TRUE(WaitFor(
                [&] { return !view->mapFromSource(file.siblingAtColumn(3)).data().toString().isEmpty(); }));
            QStringList shown;
            for (int column : {1, 2, 3})
                shown << view->mapFromSource(file.siblingAtColumn(column)).data().toString();
            rows[QFileInfo(name).fileName()] = shown;
        }
    };
    ui.OpenFileName(QString(), QStringLiteral("所有文件(*.*)|*.*"), dir.path());
    QLocale::setDefault(before);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows["b.tol"][0], QStringLiteral("10 字节"));
    EXPECT_EQ(rows["c.ctl"][0], QStringLiteral("4.50 KB"));
    for (const auto& [file, shown] : rows.asKeyValueRange()) {
        SCOPED_TRACE(file.toStdString());
        // The type is the file type database's name in Chinese; the date has no English word.
        EXPECT_TRUE(shown[1].contains(han)) << shown[1].toStdString();
        EXPECT_FALSE(shown[2].contains(latin)) << shown[2].toStdString();
        EXPECT_EQ(shown[2],
                  QLocale(QLocale::Chinese, QLocale::China)
                      .toString(QFileInfo(dir.filePath(file)).lastModified(), QLocale::ShortFormat));
    }
}

TEST(QtHostUi, TheSaveDialogReportsTheFilterItEndedOn) {
    QTemporaryDir dir;
    QtHostUi ui;
    const QString filter = QStringLiteral("芯片文件(*.obj)|*.obj|芯片文件(*.bin)|*.bin");
    for (int chosen : {1, 0}) {
        int reported = -1;
        AnswerFileDialog(chosen, dir.filePath("show"));
        const QString name = ui.SaveFileName(QStringLiteral("27C64(芯片)"), filter, QString(),
                                             QStringLiteral("obj"), &reported);
        EXPECT_EQ(name, dir.filePath("show.obj"));
        EXPECT_EQ(reported, chosen);
    }
    // Without a place for the answer the dialog works as before.
    AnswerFileDialog(1, dir.filePath("plain.obj"));
    EXPECT_EQ(ui.SaveFileName(QString(), filter), dir.filePath("plain.obj"));
}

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
        const QString shown = QCoreApplication::translate(context, text);
        EXPECT_NE(shown, QString::fromLatin1(text)) << text;
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << text << " → " << shown.toStdString();
    }
    QFileDialog dialog(nullptr, QString(), QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_TRUE(lookIn->text().contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << lookIn->text().toStdString();
}
