/*
 * Answers each host dialog from the front of its queue, or with a default when that queue is
 * empty; message boxes and file dialogs also record the arguments they were given.
 */
#include "platform/ScriptedHostUi.h"

TMsgResult ScriptedHostUi::MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                                      TMsgButtons buttons) {
    Messages.push_back({text, caption, icon, buttons});
    // With no scripted answer, a Yes/No or Yes/No/Cancel box answers Yes and any other box answers
    // Ok.
    if (Answers.empty()) return buttons == TMsgButtons::YesNo || buttons == TMsgButtons::YesNoCancel
                                   ? TMsgResult::Yes
                                   : TMsgResult::Ok;
    const TMsgResult r = Answers.front();
    Answers.pop_front();
    return r;
}

QString ScriptedHostUi::OpenFileName(const QString&, const QString& filter, const QString& folder) {
    // Shares the queue of multi-file opens, and only the first queued name is used.
    const QStringList names = OpenFileNames({}, filter, folder);
    return names.isEmpty() ? QString() : names.front();
}

QStringList ScriptedHostUi::OpenFileNames(const QString&, const QString& filter, const QString& folder) {
    Filters << filter;
    Places << folder;
    if (FileAnswers.empty()) return {};
    QStringList r = FileAnswers.front();
    FileAnswers.pop_front();
    return r;
}

QString ScriptedHostUi::ChooseSaveFileName(const QString&, const QString& filter, const QString& fileName,
                                           const QString&, int* chosenFilter) {
    int chosen = 0;
    if (!FilterAnswers.empty()) {
        chosen = FilterAnswers.front();
        FilterAnswers.pop_front();
    }
    // Goes through OpenFileName, so the suggested name is recorded in Places.
    const QString name = OpenFileName({}, filter, fileName);
    if (chosenFilter && !name.isEmpty()) *chosenFilter = chosen;
    return name;
}
