/*
 * Talks to the X server over Qt's own xcb connection to read a window's frame size and to set its
 * task bar state. Both public functions find the connection, turn property names into atoms and
 * read properties through cardinals(); without an X11 connection they do nothing. The property
 * reads and atom lookups wait for the server's reply, so they block the calling thread.
 */
#include "platform/toolkit/x11_desktop.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace sonelka::platform::x11 {

namespace {

constexpr int kAnswerWaitMs = 300;

// xcb allocates replies with malloc, so they need free() and not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The screen data belongs to the connection and must not be freed, unlike a reply.
xcb_screen_t* defaultScreen(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  // The 0 (only_if_exists) makes the server create an unknown name, so XCB_ATOM_NONE means a
  // failed request, not that no window manager knows the name.
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a property, empty when it is not set.
std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
  // When the type differs, the server reports the real type and sends no values.
  if (reply == nullptr || reply->format != 32 || reply->type != type) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 16 bytes are 4 values. The 1024 in the request counts 32-bit units.
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The property's order differs from that of QMargins (left, top, right, bottom), so the middle two
// change places: 1, 2, 30, 4 becomes QMargins(1, 30, 2, 4).
std::optional<QMargins> extentsOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents) {
  const std::vector<uint32_t> values = cardinals(c, window, extents, XCB_ATOM_CARDINAL);
  if (values.size() != 4) return std::nullopt;
  // Left, right, top, bottom.
  return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                  static_cast<int>(values[3]));
}

}  // namespace

std::optional<QMargins> frameExtents(QWidget& window) {
  xcb_connection_t* c = connection();
  if (c == nullptr) return std::nullopt;
  // winId() creates the native window if there is none yet, so a window not yet shown has an id to
  // ask about.
  const xcb_window_t id = static_cast<xcb_window_t>(window.winId());
  const xcb_window_t root = defaultScreen(c)->root;
  const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
  if (auto known = extentsOf(c, id, extents)) return known;
  // Without a window manager that answers, nobody would.
  const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const std::vector<uint32_t> supported = cardinals(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  if (request == XCB_ATOM_NONE || std::find(supported.begin(), supported.end(), request) == supported.end())
    return std::nullopt;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  // Sent to the root window with the substructure masks, which is where a window manager listens;
  // message.window says which window is meant.
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  QElapsedTimer waited;
  waited.start();
  // Polls the property instead of running an event loop, so no Qt events are handled during the
  // wait.
  while (waited.elapsed() < kAnswerWaitMs) {
    if (auto answered = extentsOf(c, id, extents)) return answered;
    QThread::msleep(2);
  }
  return std::nullopt;
}

void keepOutOfTaskBar(QWidget& window) {
  xcb_connection_t* c = connection();
  if (c == nullptr) return;
  const xcb_window_t id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = atom(c, "_NET_WM_STATE");
  // Qt adds its own states to these when it maps the window.
  std::vector<uint32_t> states = cardinals(c, id, state, XCB_ATOM_ATOM);
  // The write below replaces the whole list, so states already set must be in it; the search keeps
  // repeated calls from adding the atom twice.
  const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  if (std::find(states.begin(), states.end(), skip) == states.end()) states.push_back(skip);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
  xcb_flush(c);
}

}  // namespace sonelka::platform::x11
