#pragma once

#include <QByteArray>
#include <QString>

/// Conversion of texts that files store in the GBK code page (936).
namespace Gbk {

QByteArray Encode(const QString& text);
QString Decode(const QByteArray& bytes);

} // namespace Gbk
