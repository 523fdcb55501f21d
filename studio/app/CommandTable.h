#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QToolBar>
#include <QWidget>

#include "platform/ui/CommandMenu.h"

/// Where a command shows: one bit per menu, tool bar or pop-up menu of its window (each window
/// names its own bits). A command shows at most once in each place.
using TCommandPlaces = uint32_t;

/// When a command is enabled.
enum class TCommandEnabling {
    Always, ///< enabled at start (the window may still switch it, as its row says)
    Never,  ///< shown but disabled, and does nothing
    Window, ///< disabled at start; the window enables it (its row says when)
};

/// Whether a command is a check item, and its state at start.
enum class TCommandCheck { None, Off, On };

/// One command of a window, declared once: its stable id, the caption its menus show (exactly as
/// the user sees it), its shortcut, where it shows, what it runs and when it is enabled.
template <typename Id, typename Window> struct TCommandRow {
    Id Command;
    const char* Caption;
    QKeySequence Key;
    TCommandPlaces Places;
    /// The handler; commands that do nothing yet run `Inert`.
    void (*Run)(Window&);
    TCommandEnabling Enabling = TCommandEnabling::Always;
    /// The tool-bar hint, or null for the caption.
    const char* Hint = nullptr;
    TCommandCheck Check = TCommandCheck::None;

    /// The handler of commands that are shown and do nothing.
    static void Inert(Window&) {}
};

/// One entry of a menu, tool bar or pop-up menu in its order: a command, a separator or a
/// sub-menu that lists the entries of another place.
template <typename Id> struct TCommandLayoutItem {
    enum Kind { Command, Separator, SubMenu } What = Command;
    Id Which{};
    TCommandPlaces Place = 0;    ///< the place a sub-menu shows
    const char* Title = nullptr; ///< the sub-menu's title

    static TCommandLayoutItem Sep() { return {Separator, Id{}, 0, nullptr}; }
    static TCommandLayoutItem Sub(TCommandPlaces place, const char* title) {
        return {SubMenu, Id{}, place, title};
    }
};

/// The order of the commands in one place.
template <typename Id> struct TCommandLayout {
    TCommandPlaces Place;
    std::vector<TCommandLayoutItem<Id>> Items;
};

/// The actions of a window's commands, one per id, made from its table and bound to its handlers.
template <typename Id, typename Window> class TCommandSet {
public:
    using Row = TCommandRow<Id, Window>;

    /// Makes one action per row, owned by and added to the window (its keys work wherever the
    /// focus is in the window).
    void Build(Window& window, const std::vector<Row>& table) {
        Actions.assign(table.size(), nullptr);
        for (const Row& row : table) {
            auto* a = new QAction(QString::fromUtf8(row.Caption), &window);
            if (!row.Key.isEmpty()) a->setShortcut(row.Key);
            a->setShortcutContext(Qt::WindowShortcut);
            if (row.Hint) a->setToolTip(QString::fromUtf8(row.Hint));
            if (row.Check != TCommandCheck::None) {
                a->setCheckable(true);
                a->setChecked(row.Check == TCommandCheck::On);
            }
            a->setEnabled(row.Enabling == TCommandEnabling::Always);
            QObject::connect(a, &QAction::triggered, &window,
                             [this, &window, id = row.Command, run = row.Run] {
                                 if (Dispatch)
                                     Dispatch(id);
                                 else
                                     run(window);
                             });
            window.addAction(a);
            Actions.at(size_t(row.Command)) = a;
        }
    }

    /// Adds the entries of a place's layout to a menu or tool bar, which becomes that place;
    /// sub-menus take their entries from their own place's layout. Menus are `TCommandMenu`s, so
    /// a caption that carries its key shows it once.
    void Fill(QWidget* menu, TCommandPlaces place, const std::vector<TCommandLayout<Id>>& layouts) {
        AddPlace(place, menu);
        for (const TCommandLayout<Id>& layout : layouts) {
            if (layout.Place != place) continue;
            for (const TCommandLayoutItem<Id>& item : layout.Items) {
                auto* asMenu = qobject_cast<QMenu*>(menu);
                if (item.What == TCommandLayoutItem<Id>::Separator) {
                    if (asMenu)
                        asMenu->addSeparator();
                    else if (auto* bar = qobject_cast<QToolBar*>(menu))
                        bar->addSeparator();
                } else if (item.What == TCommandLayoutItem<Id>::SubMenu) {
                    if (asMenu)
                        Fill(AddCommandMenu(asMenu, QString::fromUtf8(item.Title)), item.Place, layouts);
                } else {
                    menu->addAction(Actions.at(size_t(item.Which)));
                }
            }
        }
    }

    /// Notes the widget that shows a place (a tool bar whose buttons the window makes itself).
    void AddPlace(TCommandPlaces place, QWidget* widget) { Places.emplace_back(place, widget); }
    /// The menu, tool bar or pop-up menu of a place, or null.
    QWidget* PlaceWidget(TCommandPlaces place) const {
        for (const auto& [p, widget] : Places)
            if (p == place) return widget;
        return nullptr;
    }

    QAction* operator[](Id id) const { return Actions.at(size_t(id)); }
    size_t size() const { return Actions.size(); }

    /// When set, an action runs its command through it (the window's own way of running a
    /// command) instead of calling the row's handler itself.
    std::function<void(Id)> Dispatch;

private:
    std::vector<QAction*> Actions;
    std::vector<std::pair<TCommandPlaces, QWidget*>> Places;
};
