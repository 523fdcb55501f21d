#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QString>

/// A menu that shows every item's key once. An item whose caption already carries its key
/// ("成组(Ctrl+G)", "节拍删除 (Ctrl+D)") leaves the key column empty; any other item shows its key
/// there as usual. The action's text and shortcut stay as they are, so the key still works.
class TCommandMenu : public QMenu {
public:
    explicit TCommandMenu(QWidget* parent = nullptr) : QMenu(parent) {}
    explicit TCommandMenu(const QString& title, QWidget* parent = nullptr) : QMenu(title, parent) {}

    /// The text the menu draws for one of its actions: the caption, then a tab and the key when
    /// the key column shows one.
    QString ItemText(const QAction* action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

/// A new `TCommandMenu` of that title at the end of a menu bar (or of a menu, as a sub-menu).
TCommandMenu* AddCommandMenu(QWidget* bar, const QString& title);

/// Whether a caption shows a key already: the key's text, as the menus write it or in its
/// portable form, stands in the caption apart from letters and digits and not after a '+'
/// ("成组(Ctrl+G)" shows Ctrl+G; "S型移动" does not show S, nor "(Ctrl+M)" M).
bool CaptionShowsKey(const QString& caption, const QKeySequence& key);
