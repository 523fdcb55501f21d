// VexoForge's main window on a real X server: a program opened from a .tol file shows its
// cells at their places on the screen; "动画制作" finds the designer among the X clients.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "forge/app/DesignerWindow.h"
#include "forge/app/MainUnit.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "support/TestFiles.h"

using namespace forge;

namespace {

// The main window, shown, with a program of one beat of 2 rows x 3 columns of 20 x 30-pixel
// cells, three base colours, gradient scan: cell (0, 0) full red, cell (1, 2) full blue, (0, 1)
// level 64 green, the rest black.
void OpenSmallProgram(TMainFrm& frm, const QTemporaryDir& dir) {
    const QString name = dir.filePath("screen.tol");
    std::vector<uint8_t> bytes = {0, 0, 0, 1, 0, 2, 0, 3, 0, 20, 0, 30, 3, 1};
    const uint8_t cells[6][3] = {{127, 0, 0}, {0, 64, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 127}};
    for (const auto& c : cells)
        bytes.insert(bytes.end(), {c[0], c[1], c[2]});
    TestFiles::WriteAll(name, bytes);
    frm.resize(900, 700);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    ASSERT_TRUE(frm.OpenProgram(name));
    QTest::qWait(200);
    QApplication::processEvents();
}

} // namespace

TEST(ForgeScreen, OpenedProgramShowsItsCellColours) {
    QTemporaryDir dir;
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    OpenSmallProgram(frm, dir);

    QScreen* screen = frm.screen();
    ASSERT_NE(screen, nullptr);
    const QImage shot = screen->grabWindow(0).toImage();
    auto at = [&](int row, int col) {
        const QPoint global = frm.View()->viewport()->mapToGlobal(frm.CellCentre(row, col));
        return shot.pixelColor(global - screen->geometry().topLeft());
    };
    EXPECT_EQ(at(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(at(1, 2), QColor(0, 0, 255));
    EXPECT_EQ(at(0, 1), QColor(0, 128, 0));
    EXPECT_EQ(at(1, 0), QColor(0, 0, 0));
}

TEST(ForgeScreen, TheGridStaysDrawnWhileAMenuOrADropDownIsOpen) {
    QTemporaryDir dir;
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    OpenSmallProgram(frm, dir);

    QScreen* screen = frm.screen();
    auto cell = [&] {
        const QImage shot = screen->grabWindow(0).toImage();
        const QPoint global = frm.View()->viewport()->mapToGlobal(frm.CellCentre(1, 2));
        return shot.pixelColor(global - screen->geometry().topLeft());
    };
    ASSERT_EQ(cell(), QColor(0, 0, 255));

    // The first menu of the menu bar, open beside the grid.
    QMenu* menu = frm.menuBar()->actions().first()->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(frm.mapToGlobal(QPoint(0, frm.menuBar()->height())));
    QTest::qWait(300);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(cell(), QColor(0, 0, 255)) << "menu open";
    menu->hide();
    QTest::qWait(100);

    frm.EffectSelector()->showPopup();
    QTest::qWait(300);
    EXPECT_EQ(cell(), QColor(0, 0, 255)) << "drop-down open";
    frm.EffectSelector()->hidePopup();
}

namespace {

/// A connection of the test's own to the virtual X server, with the root window and atoms.
struct TXClient {
    xcb_connection_t* C = xcb_connect(nullptr, nullptr);
    xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(C)).data->root;
    ~TXClient() { xcb_disconnect(C); }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return atom;
    }
    /// A top-level window titled as another program titles its own.
    xcb_window_t Window(const QByteArray& title) {
        const xcb_window_t w = xcb_generate_id(C);
        xcb_create_window(C, XCB_COPY_FROM_PARENT, w, Root, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(C, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                            uint32_t(title.size()), title.constData());
        xcb_map_window(C, w);
        return w;
    }
    /// The client list a window manager keeps on the root window.
    void ClientList(const std::vector<xcb_window_t>& windows) {
        xcb_change_property(C, XCB_PROP_MODE_REPLACE, Root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            uint32_t(windows.size()), windows.data());
        Sync();
    }
    void Sync() { free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr)); }
    /// The windows a _NET_ACTIVE_WINDOW request sent to the root asked for, until `deadlineMs`.
    std::vector<xcb_window_t> ActivationRequests(int deadlineMs) {
        std::vector<xcb_window_t> asked;
        const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < deadlineMs) {
            xcb_generic_event_t* e = xcb_poll_for_event(C);
            if (!e) {
                QTest::qWait(10);
                continue;
            }
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == active && m->format == 32 && m->data.data32[0] == 2) asked.push_back(m->window);
            }
            free(e);
            if (!asked.empty()) break;
        }
        return asked;
    }
};

} // namespace

TEST(ForgeScreen, TheRunningDesignerIsFoundInTheClientListAndActivated) {
    TXClient x;
    ASSERT_FALSE(xcb_connection_has_error(x.C));
    // No window manager runs here: the test hears the requests sent to the root itself.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.C, x.Root, XCB_CW_EVENT_MASK, &mask);
    const xcb_window_t other = x.Window("网格编程[show.tol]");
    const xcb_window_t designer = x.Window("动画设计[show.ctl]");

    // Without a client list (no window manager) nothing is found: the designer is started.
    x.ClientList({});
    xcb_delete_property(x.C, x.Root, x.Atom("_NET_CLIENT_LIST"));
    x.Sync();
    EXPECT_FALSE(RaiseDesignerWindowX11());

    // A client list without the designer.
    x.ClientList({other});
    EXPECT_FALSE(RaiseDesignerWindowX11());
    EXPECT_TRUE(x.ActivationRequests(100).empty());

    // With it: the window manager is asked to activate that window.
    x.ClientList({other, designer});
    EXPECT_TRUE(RaiseDesignerWindowX11());
    EXPECT_EQ(x.ActivationRequests(5000), std::vector<xcb_window_t>{designer});

    // The program on this X server finds it the same way.
    EXPECT_TRUE(RaiseDesignerWindow());
    EXPECT_EQ(x.ActivationRequests(5000), std::vector<xcb_window_t>{designer});

    // No X server at that name: nothing is found.
    EXPECT_FALSE(RaiseDesignerWindowX11(":4711"));
    xcb_delete_property(x.C, x.Root, x.Atom("_NET_CLIENT_LIST"));
    x.Sync();
}
