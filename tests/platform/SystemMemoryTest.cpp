/*
 * Checks that /proc files are read in full even though they report a size of zero, that "Key:
 * value kB" lines are turned into bytes, and how byte counts are shown as megabytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <QList>

#include "platform/SystemMemory.h"

using namespace SystemMemory;

TEST(SystemMemory, ReadsProcFilesThatReportNoSize) {
    // /proc/meminfo reports a size of 0: it is read until its end all the same.
    std::ifstream direct("/proc/meminfo");
    std::stringstream expected;
    expected << direct.rdbuf();
    const QByteArray text = ReadWholeFile(QStringLiteral("/proc/meminfo"));
    EXPECT_TRUE(text.contains("MemAvailable:"));
    // Only the first lines are compared, so counters that change between the two reads cannot make
    // the test fail.
    EXPECT_EQ(text.split('\n').front(), QByteArray::fromStdString(expected.str()).split('\n').front());
    EXPECT_GT(MemInfoBytes(text, "MemAvailable"), 0u);
    EXPECT_GT(AvailableMemory(), 0u);
    // A missing file gives an empty array rather than an error.
    EXPECT_TRUE(ReadWholeFile(QStringLiteral("/proc/no such file")).isEmpty());
}

TEST(SystemMemory, MemInfoLines) {
    const QByteArray text = "MemTotal:       16314856 kB\n"
                            "MemFree:          812345 kB\n"
                            "MemAvailable:    9876543 kB\n"
                            "HugePages_Total:       7\n"
                            "Broken:           many kB\n";
    // Values in kB are multiplied by 1024, so 9876543 kB becomes 10113580032 bytes, and a value
    // with no unit is kept as it is. A value that is not a number, a key that only begins a longer
    // key ("Mem"), or a key that is absent all give 0.
    const struct {
        const char* key;
        uint64_t bytes;
    } cases[] = {
        {"MemAvailable", 9876543ull * 1024},
        {"MemFree", 812345ull * 1024},
        {"HugePages_Total", 7},
        {"Broken", 0},
        {"Mem", 0},
        {"SwapFree", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemInfoBytes(text, c.key), c.bytes) << c.key;
    EXPECT_EQ(Megabytes(0), QStringLiteral("0"));
    EXPECT_EQ(Megabytes(1), QStringLiteral("1"));
    EXPECT_EQ(Megabytes(3u << 20), QStringLiteral("3"));
    // Megabytes rounds up, so 1 byte shows as "1" and exactly 3 << 20 shows as "3". At UINT64_MAX
    // the rounded-up result is formed without wrapping around.
    EXPECT_EQ(Megabytes(UINT64_MAX), QString::number((UINT64_MAX >> 20) + 1)); // no overflow
}
