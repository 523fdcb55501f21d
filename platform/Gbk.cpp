/*
 * Encodes and decodes GBK text with Qt's string converters, and uses the local 8-bit code page
 * when Qt offers no GBK converter.
 */
#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

QByteArray Encode(const QString& text) {
    QStringEncoder encoder("GBK");
    if (!encoder.isValid()) return text.toLocal8Bit();
    return encoder.encode(text);
}

QString Decode(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    if (!decoder.isValid()) return QString::fromLocal8Bit(bytes);
    return decoder.decode(bytes);
}

} // namespace Gbk
