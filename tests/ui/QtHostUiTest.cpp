#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ui/QtHostUi.h"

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
