/*
 * Checks that TCommandMenu leaves a shortcut out of an item's key column when the caption already
 * spells it. The cases include matches that differ in letter case, have extra spaces or are the
 * bare key alone. They also include non-matches: another key, part of a longer combination, a
 * letter inside a word, and a key name that is a prefix of another.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>

#include "platform/ui/CommandMenu.h"

TEST(CommandMenu, ACaptionThatCarriesItsKeyShowsItOnce) {
    const struct {
        const char* caption;
        QKeySequence key;
        bool shown; // the caption shows the key already
    } cases[] = {
        {"成组(Ctrl+G)", QKeySequence(Qt::CTRL | Qt::Key_G), true},
        {"节拍删除 (Ctrl+D)", QKeySequence(Qt::CTRL | Qt::Key_D), true},
        {"反选(Ctrl+Shift+I)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), true},
        {"反选(ctrl+shift+i)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), true},
        {"删除  (Del)", QKeySequence(Qt::Key_Delete), true},
        {"A", QKeySequence(Qt::Key_A), true},
        {"保存文件", QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {"解组(Ctrl+Shift+G)", QKeySequence(Qt::CTRL | Qt::Key_G), false}, // another key
        {"转为遮罩层(Ctrl+M)", QKeySequence(Qt::Key_M), false},            // part of another combination
        {"S型移动", QKeySequence(Qt::Key_S), false},                       // a letter of a word
        {"F11", QKeySequence(Qt::Key_F1), false},
        {"成组(Ctrl+G)", QKeySequence(), false},
    };
    TCommandMenu menu;
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CaptionShowsKey(caption, c.key), c.shown);
        auto* a = menu.addAction(caption);
        a->setShortcut(c.key);
        // The action keeps its caption and key; only the menu's key column leaves it out.
        EXPECT_EQ(a->text(), caption);
        EXPECT_EQ(a->shortcut(), c.key);
        const QString drawn = menu.ItemText(a);
        // An item whose caption spells its key, or that has no key, is drawn as its caption alone;
        // otherwise a tab and the key's native text follow, e.g. the save caption with Ctrl+S.
        if (c.shown || c.key.isEmpty())
            EXPECT_EQ(drawn, caption);
        else
            EXPECT_EQ(drawn, caption + u'\t' + c.key.toString(QKeySequence::NativeText));
    }
}
