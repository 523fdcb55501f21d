/*
 * Reports how much memory the system can still give and formats byte counts for messages.
 * `AvailableMemory` reads /proc/meminfo through `ReadWholeFile`, looks up the MemAvailable line
 * with `MemInfoBytes`, and falls back to sysconf when that yields 0.
 */
#include "platform/SystemMemory.h"

#include <unistd.h>

#include <QFile>

namespace SystemMemory {

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    QByteArray text;
    if (!file.open(QIODevice::ReadOnly)) return text;
    char buffer[4096];
    // Reads 4096-byte chunks until `read` returns 0 at the end or -1 on error; a read that fails
    // partway keeps the bytes read before it.
    for (qint64 n; (n = file.read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    return text;
}

uint64_t MemInfoBytes(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != key) continue;
        // "MemAvailable:    8000 kB" simplifies to "8000 kB" and splits into ["8000", "kB"],
        // giving 8192000 bytes. The first line whose key matches decides the result, so a number
        // that fails to parse gives 0 rather than a search further on.
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const uint64_t value = parts.front().toULongLong(&ok);
        if (!ok) return 0;
        // Values are in kB; a line without a unit counts bytes.
        return parts.size() >= 2 && parts[1] == "kB" ? value * 1024 : value;
    }
    return 0;
}

uint64_t AvailableMemory() {
    if (const uint64_t available =
            MemInfoBytes(ReadWholeFile(QStringLiteral("/proc/meminfo")), "MemAvailable"))
        return available;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 when it cannot answer, so both values must be positive before they are
    // multiplied.
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

QString Megabytes(uint64_t bytes) {
    // 1048577 bytes gives 1 whole megabyte and a non-zero remainder, so "2"; exactly 1048576 gives
    // "1", and 0 gives "0".
    return QString::number((bytes >> 20) + ((bytes & ((1 << 20) - 1)) ? 1 : 0));
}

} // namespace SystemMemory
