#include "platform/visual/qt_access.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

#if VR_HAVE_XCB
#include <xcb/xcb.h>
#endif

#if VR_HAVE_XCB
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                         uint32_t longs) {
  // An error is taken here, not left to the toolkit's queue: the window
  // asked about may be gone (the check window of a window manager that
  // ended).
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, longs), &error), &std::free);
  std::free(error);
  return r;
}

bool ReadExtents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t extents, QMargins& frame) {
  auto r = Property(c, w, extents, XCB_ATOM_CARDINAL, 4);
  if (!r || r->type != XCB_ATOM_CARDINAL || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
    return false;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  // The property's order is left, right, top, bottom.
  frame = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
  return true;
}

xcb_window_t WindowOf(xcb_connection_t* c, xcb_window_t root, xcb_atom_t name) {
  auto r = Property(c, root, name, XCB_ATOM_WINDOW, 1);
  if (!r || r->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(r.get()) != 4) return XCB_WINDOW_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
}

// A window manager runs and frames windows on request: its check window
// still names itself (one that ended leaves its properties on the root
// behind), and it lists the request among those it supports.
bool AnswersRequests(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const xcb_window_t wm = WindowOf(c, root, check);
  if (wm == XCB_WINDOW_NONE || WindowOf(c, wm, check) != wm) return false;
  auto r = Property(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
  if (!r || r->type != XCB_ATOM_ATOM) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
  const int n = xcb_get_property_value_length(r.get()) / 4;
  for (int i = 0; i < n; ++i)
    if (atoms[i] == request) return true;
  return false;
}

}  // namespace
#endif

bool WindowManagerFrame(QWidget* w, QMargins& frame) {
#if VR_HAVE_XCB
  if (!w || !w->isWindow()) return false;
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  // A window on the screen carries the frame it has.
  if (w->isVisible()) return ReadExtents(c, static_cast<xcb_window_t>(w->winId()), extents, frame);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  if (!AnswersRequests(c, root, request)) return false;
  // The window itself is made only for a manager that answers.
  const auto window = static_cast<xcb_window_t>(w->winId());
  // One not shown yet is framed on request: the widths it had from an
  // earlier showing are taken away first, so that only the answer counts.
  xcb_delete_property(c, window, extents);
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = window;
  ask.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
  // The answer comes within milliseconds; a window manager that leaves it
  // out is not waited for long.
  QElapsedTimer t;
  t.start();
  do {
    if (ReadExtents(c, window, extents, frame)) return true;
    QThread::msleep(2);
  } while (t.elapsed() < 500);
  return false;
#else
  (void)w;
  (void)frame;
  return false;
#endif
}
