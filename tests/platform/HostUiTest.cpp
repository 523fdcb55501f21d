#include <gtest/gtest.h>

#include "platform/Gbk.h"
#include "platform/HostUi.h"
#include "platform/Random.h"
#include "platform/ScriptedHostUi.h"

TEST(HostUi, SystemFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFilterFromSystem("芯片文件(*.obj)|*.obj"), "芯片文件(*.obj) (*.obj)");
    EXPECT_EQ(QtFilterFromSystem("a|*.tol;*.cbt|b|*.*"), "a (*.tol *.cbt);;b (*.*)");
}

TEST(HostUi, ScriptedAnswersAndRecordedMessages) {
    ScriptedHostUi ui;
    ui.Answers = {TMsgResult::No};
    ui.FileAnswers = {{"/tmp/x.tol"}};
    EXPECT_EQ(ui.MessageBox("q", "警告", TMsgIcon::Question, TMsgButtons::YesNo), TMsgResult::No);
    EXPECT_EQ(ui.MessageBox("q", "警告", TMsgIcon::Question, TMsgButtons::YesNo), TMsgResult::Yes);
    EXPECT_EQ(ui.OpenFileName("", "f|*.tol"), "/tmp/x.tol");
    EXPECT_EQ(ui.OpenFileName("", "f|*.tol"), "");
    EXPECT_EQ(ui.Messages.size(), 2u);
    {
        TBusyCursor busy(&ui);
        EXPECT_EQ(ui.BusyDepth, 1);
    }
    EXPECT_EQ(ui.BusyDepth, 0);
}

TEST(Gbk, RoundTripOfChineseText) {
    const QString text = QStringLiteral("网格程序");
    const QByteArray bytes = Gbk::Encode(text);
    EXPECT_EQ(bytes.size(), 8);
    EXPECT_EQ(uint8_t(bytes[0]), 0xCDu); // 网 is 0xCDF8 in GBK
    EXPECT_EQ(Gbk::Decode(bytes), text);
}

TEST(Random, SeededGeneratorRepeatsAndStaysInRange) {
    TRandom a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        const int v = a.Random(7);
        EXPECT_EQ(v, b.Random(7));
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
    }
    EXPECT_EQ(a.Random(0), 0);
}
