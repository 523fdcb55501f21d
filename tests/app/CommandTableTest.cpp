#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "platform/ui/CommandMenu.h"
#include "studio/app/MainUnit.h"
#include "studio/app/ProgramUnit.h"

namespace {

// The actions a place shows: a menu's entries, a tool bar's actions and its buttons' actions.
QList<QAction*> ActionsShown(QWidget* place) {
    QList<QAction*> shown;
    for (QAction* a : place->actions()) {
        if (auto* bar = qobject_cast<QToolBar*>(place)) {
            if (qobject_cast<QWidgetAction*>(a)) {
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)); b && b->defaultAction())
                    shown << b->defaultAction();
                continue;
            }
        }
        if (!a->isSeparator() && !a->menu()) shown << a;
    }
    return shown;
}

// Every id has one row, in id order, with a caption (unique in its window) and a handler; its
// action carries the caption and shortcut, starts enabled as the row says, and shows in exactly
// the places its row names, once each.
template <typename Window, typename Id> void CheckTable(Window& window, TCommandPlaces allPlaces) {
    const auto& table = Window::CommandTable();
    ASSERT_EQ(table.size(), size_t(Id::Count));
    std::set<QString> captions;
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& row = table[i];
        SCOPED_TRACE(row.Caption);
        EXPECT_EQ(size_t(row.Command), i);
        ASSERT_NE(row.Caption, nullptr);
        const QString caption = QString::fromUtf8(row.Caption);
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_TRUE(captions.insert(caption).second) << "caption declared twice";
        EXPECT_NE(row.Run, nullptr);
        QAction* a = window.Command(row.Command);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), caption);
        EXPECT_EQ(a->shortcut(), row.Key);
        EXPECT_EQ(a->isEnabled(), row.Enabling == TCommandEnabling::Always);
        EXPECT_EQ(a->isCheckable(), row.Check != TCommandCheck::None);
        if (row.Enabling == TCommandEnabling::Never) {
            EXPECT_EQ(row.Run, decltype(row.Run)(&row.Inert));
        }
        for (TCommandPlaces bit = 1; bit != 0 && bit <= allPlaces; bit <<= 1) {
            if (!(allPlaces & bit)) continue;
            QWidget* place = window.PlaceWidget(bit);
            ASSERT_NE(place, nullptr) << "place " << bit;
            const auto count = ActionsShown(place).count(a);
            EXPECT_EQ(count, (row.Places & bit) ? 1 : 0) << "place " << bit;
        }
    }
}

TEST(CommandTable, DesignerCommandsAreDeclaredOnceAndShowWhereTheirRowsSay) {
    TMainFrm frm;
    CheckTable<TMainFrm, TMainCommand>(frm, (MainPlace::PopupArrange << 1) - 1);
    // A shared caption: the designer's "恢复" undoes.
    EXPECT_EQ(frm.Command(TMainCommand::Undo)->text(), QStringLiteral("恢复"));
    EXPECT_EQ(frm.Command(TMainCommand::Undo)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

TEST(CommandTable, GridEditorCommandsAreDeclaredOnceAndShowWhereTheirRowsSay) {
    TProgramFrm frm;
    CheckTable<TProgramFrm, TProgramCommand>(frm, (ProgramPlace::ToolBar2 << 1) - 1);
    // A shared caption: the grid editor's "恢复" redoes.
    EXPECT_EQ(frm.Command(TProgramCommand::Redo)->text(), QStringLiteral("恢复"));
    EXPECT_EQ(frm.Command(TProgramCommand::Redo)->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
}

// Every layout entry names a command whose row includes that place, so the table and the menus
// cannot drift apart.
template <typename Window, typename Id> void CheckLayouts() {
    const auto& table = Window::CommandTable();
    for (const auto& layout : Window::CommandLayouts())
        for (const auto& item : layout.Items) {
            if (item.What != TCommandLayoutItem<Id>::Command) continue;
            EXPECT_TRUE(table.at(size_t(item.Which)).Places & layout.Place)
                << table.at(size_t(item.Which)).Caption << " in place " << layout.Place;
        }
}

TEST(CommandTable, LayoutsNameOnlyCommandsOfTheirPlace) {
    CheckLayouts<TMainFrm, TMainCommand>();
    CheckLayouts<TProgramFrm, TProgramCommand>();
}

// Every command with a key shows it once in each menu that lists it: in the key column, or only
// in its caption when the caption carries it already. Returns the menu rows of the second kind.
template <typename Window, typename Id>
QList<Id> CheckKeysShownOnce(Window& window, TCommandPlaces allPlaces) {
    QList<Id> carried;
    for (const auto& row : Window::CommandTable()) {
        if (row.Key.isEmpty()) continue;
        const QString caption = QString::fromUtf8(row.Caption);
        const QString key = row.Key.toString(QKeySequence::NativeText);
        SCOPED_TRACE(row.Caption);
        const bool inCaption = caption.contains(key);
        bool inMenu = false;
        for (TCommandPlaces bit = 1; bit != 0 && bit <= allPlaces; bit <<= 1) {
            if (!(allPlaces & bit & row.Places)) continue;
            auto* menu = dynamic_cast<TCommandMenu*>(window.PlaceWidget(bit));
            if (!menu) {
                EXPECT_EQ(qobject_cast<QMenu*>(window.PlaceWidget(bit)), nullptr) << "a menu of another kind";
                continue;
            }
            inMenu = true;
            EXPECT_EQ(menu->ItemText(window.Command(row.Command)),
                      inCaption ? caption : caption + u'\t' + key)
                << "place " << bit;
        }
        if (inCaption && inMenu) carried << row.Command;
    }
    return carried;
}

// Presses the key in the shown, active window and counts the triggers of the action; a dialog
// the command opens is closed again.
int TriggersByKey(QWidget& window, QAction* action, const QKeySequence& key) {
    window.show();
    window.activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != &window; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    int triggered = 0;
    const auto counting = QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    closer.start();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, key[0].key(), key[0].keyboardModifiers());
    QApplication::sendEvent(target, &press);
    QObject::disconnect(counting);
    return triggered;
}

TEST(CommandTable, ACaptionThatCarriesItsKeyShowsItOnceAndTheKeyWorks) {
    {
        TMainFrm frm;
        const auto carried =
            CheckKeysShownOnce<TMainFrm, TMainCommand>(frm, (MainPlace::PopupArrange << 1) - 1);
        EXPECT_EQ(carried, (QList<TMainCommand>{TMainCommand::InvertSelection, TMainCommand::Group,
                                                TMainCommand::Ungroup, TMainCommand::RemoveMask}));
        // "成组(Ctrl+G)" in the menu and the pop-up menu, the key once.
        for (TCommandPlaces place : {MainPlace::EditMenu, MainPlace::Popup})
            EXPECT_EQ(dynamic_cast<TCommandMenu*>(frm.PlaceWidget(place))
                          ->ItemText(frm.Command(TMainCommand::Group)),
                      QStringLiteral("成组(Ctrl+G)"));
        for (TMainCommand id : carried) {
            const auto& row = TMainFrm::CommandTable().at(size_t(id));
            EXPECT_EQ(TriggersByKey(frm, frm.Command(id), row.Key), 1) << row.Caption;
        }
    }
    TProgramFrm frm;
    const auto carried =
        CheckKeysShownOnce<TProgramFrm, TProgramCommand>(frm, (ProgramPlace::ToolBar2 << 1) - 1);
    EXPECT_EQ(carried, QList<TProgramCommand>{TProgramCommand::BeatDelete});
    EXPECT_EQ(dynamic_cast<TCommandMenu*>(frm.PlaceWidget(ProgramPlace::BeatMenu))
                  ->ItemText(frm.Command(TProgramCommand::BeatDelete)),
              QStringLiteral("节拍删除 (Ctrl+D)"));
    EXPECT_EQ(
        TriggersByKey(frm, frm.Command(TProgramCommand::BeatDelete), QKeySequence(Qt::CTRL | Qt::Key_D)), 1);
}

} // namespace
