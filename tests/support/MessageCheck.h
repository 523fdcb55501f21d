#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

/// The English words of a message the user sees, leaving out the file names it quotes: what a
/// Chinese desktop program must not show. Empty when the message is all in the user's language.
inline QStringList EnglishWords(QString text, const QStringList& fileNames = {}) {
    for (const QString& name : fileNames)
        text.remove(name);
    QStringList words;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured();
    return words;
}
