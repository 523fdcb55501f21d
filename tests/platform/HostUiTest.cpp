/*
 * Checks the host UI layer: system filter strings turned into Qt filters, scripted message and
 * file dialogs, the save dialog's question before replacing an existing file, GBK round trips and
 * the seeded random generator.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Gbk.h"
#include "platform/HostUi.h"
#include "platform/Random.h"
#include "platform/ScriptedHostUi.h"

TEST(HostUi, SystemFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFilterFromSystem("芯片文件(*.obj)|*.obj"), "芯片文件(*.obj) (*.obj)");
    // Each pair of description and patterns becomes one entry, with ';' between patterns becoming
    // a space and entries joined by ";;".
    EXPECT_EQ(QtFilterFromSystem("a|*.tol;*.cbt|b|*.*"), "a (*.tol *.cbt);;b (*.*)");
}

TEST(HostUi, ScriptedAnswersAndRecordedMessages) {
    ScriptedHostUi ui;
    ui.Answers = {TMsgResult::No};
    ui.FileAnswers = {{"/tmp/x.tol"}};
    EXPECT_EQ(ui.MessageBox("q", "警告", TMsgIcon::Question, TMsgButtons::YesNo), TMsgResult::No);
    // Once the scripted answers run out, the message box answers Yes.
    EXPECT_EQ(ui.MessageBox("q", "警告", TMsgIcon::Question, TMsgButtons::YesNo), TMsgResult::Yes);
    EXPECT_EQ(ui.OpenFileName("", "f|*.tol"), "/tmp/x.tol");
    // With no file answers left, the dialog acts as cancelled and gives an empty name.
    EXPECT_EQ(ui.OpenFileName("", "f|*.tol"), "");
    // Both message boxes are recorded, whatever they returned.
    EXPECT_EQ(ui.Messages.size(), 2u);
    {
        // The busy cursor raises the depth while in scope and lowers it when it goes.
        TBusyCursor busy(&ui);
        EXPECT_EQ(ui.BusyDepth, 1);
    }
    EXPECT_EQ(ui.BusyDepth, 0);
}

TEST(HostUi, ASaveAsksOnceBeforeAFileIsReplaced) {
    QTemporaryDir dir;
    const QString file = dir.filePath("show.tol"), folder = dir.filePath("folder.tol"),
                  fresh = dir.filePath("new.tol");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A folder named like a save file checks that only existing files bring up the question.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString question = QStringLiteral("文件已存在是否覆盖此文件?");
    const struct {
        const char* row;
        QStringList chosen; // one name per dialog shown; then the dialog is cancelled
        TReplaceQuestion asks;
        std::deque<TMsgResult> answers;
        QString result;
        int questions;
        int dialogs;
    } cases[] = {
        {"a new name", {fresh}, TReplaceQuestion::Host, {}, fresh, 0, 1},
        {"a file, 是", {file}, TReplaceQuestion::Host, {TMsgResult::Yes}, file, 1, 1},
        {"a file, 否, cancelled", {file}, TReplaceQuestion::Host, {TMsgResult::No}, {}, 1, 2},
        {"a file, 否 twice, a new name", {file, file, fresh}, TReplaceQuestion::Host,
         {TMsgResult::No, TMsgResult::No}, fresh, 2, 3},
        {"the caller asks", {file}, TReplaceQuestion::Caller, {}, file, 0, 1},
        {"a folder is not a file to replace", {folder}, TReplaceQuestion::Host, {}, folder, 0, 1},
        {"cancelled", {}, TReplaceQuestion::Host, {}, {}, 0, 1},
    };
    // Each row gets a fresh scripted UI, so answers and recorded messages never carry over between
    // rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ScriptedHostUi ui;
        for (const QString& name : c.chosen)
            ui.FileAnswers.push_back({name});
        ui.Answers = c.answers;
        EXPECT_EQ(ui.SaveFileName("保存", "网格文件(*.tol)|*.tol", {}, "tol", nullptr, c.asks), c.result);
        EXPECT_EQ(int(ui.Messages.size()), c.questions);
        for (const auto& m : ui.Messages) {
            EXPECT_EQ(m.Text, question);
            EXPECT_EQ(m.Buttons, TMsgButtons::YesNo);
        }
        // A declined name is offered again.
        ASSERT_EQ(ui.Places.size(), c.dialogs);
        // The dialog shown after a declined name starts at that name, so dialog i opens at the
        // name chosen in dialog i − 1.
        for (int i = 1; i < c.dialogs; ++i)
            EXPECT_EQ(ui.Places[i], c.chosen[i - 1]);
    }
}

TEST(Gbk, RoundTripOfChineseText) {
    const QString text = QStringLiteral("网格程序");
    const QByteArray bytes = Gbk::Encode(text);
    // Four characters take two bytes each in GBK.
    EXPECT_EQ(bytes.size(), 8);
    EXPECT_EQ(uint8_t(bytes[0]), 0xCDu); // 网 is 0xCDF8 in GBK
    EXPECT_EQ(Gbk::Decode(bytes), text);
}

TEST(Random, SeededGeneratorRepeatsAndStaysInRange) {
    // Two generators with the same seed give the same sequence.
    TRandom a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        const int v = a.Random(7);
        EXPECT_EQ(v, b.Random(7));
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
    }
    // A range of zero gives 0.
    EXPECT_EQ(a.Random(0), 0);
}
