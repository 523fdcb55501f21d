/*
 * Builds fixture paths and reads or writes whole files as bytes; ReadAll and WriteAll throw
 * std::runtime_error naming the path when opening fails, so a test stops rather than going on with
 * no data.
 */
#include "support/TestFiles.h"

#include <QFile>

#include <stdexcept>

namespace TestFiles {

// VEXO_FIXTURES_DIR must expand to a string literal, since it is joined to the slash as adjacent
// literals.
QString Fixture(const QString& name) { return QStringLiteral(VEXO_FIXTURES_DIR "/") + name; }

std::vector<uint8_t> ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open " + path.toStdString());
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

void WriteAll(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + path.toStdString());
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

} // namespace TestFiles
