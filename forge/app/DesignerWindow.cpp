/*
 * Finds the designer's top-level window in the X11 window manager's client list by its title and
 * asks the window manager to activate it. RaiseDesignerWindow only tries on the xcb platform.
 * RaiseDesignerWindowX11 opens its own connection and reads _NET_CLIENT_LIST on the root of the
 * connection's screen. It then fetches each window's title, picks the first match with
 * FindDesignerWindow, and sends a _NET_ACTIVE_WINDOW client message. Any failure along the way
 * returns false.
 */
#include "forge/app/DesignerWindow.h"

#include <cstdlib>
#include <memory>

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace forge {

bool IsDesignerTitle(const QString& title) {
    if (title == QStringLiteral("MainFrm")) return true;
    // A title matches when it is exactly "MainFrm" or has the form "动画设计[...]"; "动画设计[]" matches,
    // but "动画设计[a" does not.
    return title.startsWith(QStringLiteral("动画设计[")) && title.endsWith(u']');
}

uint32_t FindDesignerWindow(const std::vector<TDesktopWindow>& windows) {
    for (const TDesktopWindow& w : windows)
        if (w.Id != 0 && IsDesignerTitle(w.Title)) return w.Id;
    return 0;
}

namespace {

using TConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // only_if_exists is 0, so the server creates the atom if it lacks it; a failed request gives
    // XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                    &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

using TPropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&free)>;

TPropertyReply Property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return TPropertyReply(xcb_get_property_reply(c, cookie, nullptr), &free);
}

/// The text of a title property; titles are UTF-8 (_NET_WM_NAME) or, in the older WM_NAME,
/// Latin-1 or UTF-8 as the program chose.
QString TitleText(const TPropertyReply& reply, xcb_atom_t utf8) {
    // Only 8-bit properties are read as text; any type other than STRING or UTF8_STRING gives an
    // empty title.
    if (!reply || reply->format != 8) return {};
    const int length = xcb_get_property_value_length(reply.get());
    const char* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    if (reply->type == XCB_ATOM_STRING) return QString::fromLatin1(text, length);
    if (reply->type == utf8) return QString::fromUtf8(text, length);
    return {};
}

} // namespace

bool RaiseDesignerWindowX11(const QByteArray& display) {
    int screenNumber = 0;
    // An empty display name makes xcb_connect use the DISPLAY environment variable; screenNumber
    // receives the default screen.
    TConnection c(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber), &xcb_disconnect);
    if (!c || xcb_connection_has_error(c.get())) return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    // Walks the roots iterator to that screen; with too few screens the function returns false.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) return false;
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t clientList = Atom(c.get(), "_NET_CLIENT_LIST");
    const xcb_atom_t wmName = Atom(c.get(), "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c.get(), "UTF8_STRING");
    const xcb_atom_t activate = Atom(c.get(), "_NET_ACTIVE_WINDOW");
    if (clientList == XCB_ATOM_NONE || activate == XCB_ATOM_NONE) return false;

    // The client list: at most 65536 windows are looked at.
    const TPropertyReply list =
        Property(c.get(), xcb_get_property(c.get(), 0, root, clientList, XCB_ATOM_WINDOW, 0, 65536));
    if (!list || list->type != XCB_ATOM_WINDOW || list->format != 32) return false;
    // The length is in bytes; dividing by 4 gives the number of 32-bit window ids, so 40 bytes
    // means 10 windows.
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));

    // Every title is asked for at once, then the answers are read in the list's order.
    std::vector<xcb_get_property_cookie_t> netNames, oldNames;
    for (int i = 0; i < count; ++i) {
        netNames.push_back(xcb_get_property(c.get(), 0, ids[i], wmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024));
        oldNames.push_back(
            xcb_get_property(c.get(), 0, ids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024));
    }
    std::vector<TDesktopWindow> windows;
    for (int i = 0; i < count; ++i) {
        QString title = TitleText(Property(c.get(), netNames[size_t(i)]), utf8);
        const TPropertyReply old = Property(c.get(), oldNames[size_t(i)]);
        // The WM_NAME reply is read even when _NET_WM_NAME already gave a title, so every
        // request's reply is collected and freed.
        if (title.isEmpty()) title = TitleText(old, utf8);
        windows.push_back({ids[i], title});
    }
    const uint32_t designer = FindDesignerWindow(windows);
    if (!designer) return false;

    // Zeroed first, so unused fields and data words are sent as 0.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = designer;
    event.type = activate;
    event.data.data32[0] = 2; // asked for by the user through another program, as a pager does
    event.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root with the substructure masks, which is where the window manager
    // receives activation requests.
    xcb_send_event(c.get(), 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // One round trip before the connection closes: the server has then handled the request,
    // which a connection closed straight after a flush does not promise.
    free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
    // True only means the request reached the server without a connection error, not that the
    // window came to the front.
    return !xcb_connection_has_error(c.get());
}

bool RaiseDesignerWindow() {
    // Other platforms return false without trying.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return false;
    return RaiseDesignerWindowX11();
}

} // namespace forge
