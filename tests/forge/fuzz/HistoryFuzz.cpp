// libFuzzer target for VexoForge's recent-file list ("History.txt"): any bytes read as the list
// give its non-empty lines without their line breaks; the list updated with the opened file holds
// at most eight names, that file first; written back and read again it gives the same names.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QTemporaryDir>

#include "forge/MainRules.h"
#include "platform/Stream.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("History.txt"));
    {
        TFileStream out(path, fmCreate);
        out.WriteBuffer(data, int64_t(size));
    }
    const QStringList list = forge::TRecentFiles::Load(path);
    for (const QString& name : list)
        FUZZ_CHECK(!name.isEmpty() && !name.contains(QLatin1Char('\n')));

    const QString opened = QStringLiteral("/home/user/程序.tol");
    const QStringList updated = forge::TRecentFiles::Update(list, opened);
    FUZZ_CHECK(!updated.isEmpty() && updated.size() <= forge::TRecentFiles::MaxFiles && updated.front() == opened);
    FUZZ_CHECK(updated.count(opened) == 1);
    for (const QString& name : updated)
        FUZZ_CHECK(name == opened || list.contains(name));

    forge::TRecentFiles::Save(path, updated);
    // A line break written on Windows ("\r\n") is read as one: a name that itself ends in '\r' comes
    // back without it.
    QStringList expected;
    for (QString name : updated) {
        if (name.endsWith(QLatin1Char('\r'))) name.chop(1);
        if (!name.isEmpty()) expected << name;
    }
    FUZZ_CHECK(forge::TRecentFiles::Load(path) == expected);
    return 0;
}
