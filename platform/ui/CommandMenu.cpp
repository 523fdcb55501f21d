/*
 * Keeps a menu item from showing its shortcut twice: the overridden `initStyleOption` drops the
 * key column when the caption already spells out the key, and `ItemText` returns the text that
 * results. `CaptionShowsKey` checks both the native and the portable spelling of the key through
 * `StandsApart`.
 */
#include "platform/ui/CommandMenu.h"

#include <QMenuBar>
#include <QStyleOptionMenuItem>

namespace {

bool StandsApart(const QString& caption, const QString& word) {
    if (word.isEmpty()) return false;
    // Each case-insensitive occurrence is tried in turn, since an early one may sit inside a word.
    // In "S型移动" with "S", the match at 0 is followed by '型', a letter, so it fails.
    for (qsizetype at = caption.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = caption.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + word.size();
        // "Ctrl+M" does not show the key M: a key after a '+' is part of another combination.
        const bool before =
            at == 0 || (!caption.at(at - 1).isLetterOrNumber() && caption.at(at - 1) != QLatin1Char('+'));
        const bool after = end == caption.size() || !caption.at(end).isLetterOrNumber();
        // In "成组(Ctrl+G)" with "Ctrl+G", '(' precedes the match and ')' follows it, so the caption
        // shows the key.
        if (before && after) return true;
    }
    return false;
}

} // namespace

bool CaptionShowsKey(const QString& caption, const QKeySequence& key) {
    if (key.isEmpty()) return false;
    return StandsApart(caption, key.toString(QKeySequence::NativeText)) ||
           StandsApart(caption, key.toString(QKeySequence::PortableText));
}

QString TCommandMenu::ItemText(const QAction* action) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text;
}

void TCommandMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    // The base class fills in the text as the caption, a tab and then the key.
    QMenu::initStyleOption(option, action);
    if (!option || !action) return;
    // The menu adds the key behind a tab; a caption that carries it already keeps it alone.
    const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
    // A caption that has its own tab is left alone: the first tab found could belong to the
    // caption rather than mark the key.
    if (tab >= 0 && !action->text().contains(QLatin1Char('\t')) &&
        CaptionShowsKey(option->text.left(tab), action->shortcut()))
        option->text.truncate(tab);
}

TCommandMenu* AddCommandMenu(QWidget* bar, const QString& title) {
    auto* menu = new TCommandMenu(title, bar);
    // When `bar` is neither a menu bar nor a menu, the menu is still made with `bar` as its parent
    // but is added nowhere.
    if (auto* menuBar = qobject_cast<QMenuBar*>(bar))
        menuBar->addMenu(menu);
    else if (auto* parent = qobject_cast<QMenu*>(bar))
        parent->addMenu(menu);
    return menu;
}
