#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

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

} // namespace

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
