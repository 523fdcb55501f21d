#include "platform/HostUi.h"

#include <QFileInfo>

#include "platform/Errors.h"

QString QtFilterFromSystem(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString HostUi::SaveFileName(const QString& title, const QString& filter, const QString& fileName,
                             const QString& defaultExt, int* chosenFilter, TReplaceQuestion question) {
    QString offered = fileName;
    for (;;) {
        const QString name = ChooseSaveFileName(title, filter, offered, defaultExt, chosenFilter);
        // A folder is not replaced by a file: the save itself says why it cannot write there.
        const QFileInfo chosen(name);
        if (name.isEmpty() || question == TReplaceQuestion::Caller || !chosen.exists() || chosen.isDir())
            return name;
        if (MessageBox(QStringLiteral("文件已存在是否覆盖此文件?"), QStringLiteral("警告"), TMsgIcon::Warning,
                       TMsgButtons::YesNo) == TMsgResult::Yes)
            return name;
        offered = name;
    }
}

bool HostUi::ConfirmSave(const QString& question, const std::function<bool()>& save) {
    const TMsgResult r =
        MessageBox(question, QStringLiteral("警告"), TMsgIcon::Warning, TMsgButtons::YesNoCancel);
    if (r == TMsgResult::Cancel) return false;
    if (r != TMsgResult::Yes) return true;
    // The document goes only after a save that finished: an error the save let through (out of
    // memory, a library's own) is said here, and the caller keeps what it holds.
    try {
        return save();
    } catch (...) {
        Error(CaughtErrorMessage());
        return false;
    }
}
