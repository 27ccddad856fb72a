// sonelka_paint_probe: whole-program timings of the real executable under an X server,
// seen from outside as a user sees them.
//
//   sonelka_paint_probe [--ctrl-a] [--close PLAYER_TITLE] PLAYLIST_TITLE -- COMMAND [ARG...]
//
// Starts COMMAND and waits for the top-level window titled PLAYLIST_TITLE to be mapped
// and painted (under `Xvfb -br` an unpainted window shows the black root; painted means
// less than half of it is still black). Prints
//   paint_ms       from the start of COMMAND to that first paint
//   peak_rss_kib   the process's peak resident memory (VmHWM) at that moment
//   ctrl_a_ms      with --ctrl-a: from a Ctrl+A sent to the playlist to its next change
//   exit_ms        with --close: from a close request to the window titled PLAYER_TITLE
//                  to the end of the process (the exit saves the selection)
// Without --close the process is killed, so it saves nothing. Each wait gives up after
// PROBE_TIMEOUT_MS (default 300000).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t child = 0;  // ended when the probe gives up

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "sonelka_paint_probe: %s\n", why.c_str());
  if (child > 0) kill(child, SIGKILL);
  std::exit(1);
}

class Display {
 public:
  Display() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) fail("cannot open the display");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~Display() { xcb_disconnect(connection_); }

  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }

  std::string title(xcb_window_t window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    std::string text;
    if (reply) {
      text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                  xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return text;
  }

  // Windows mapped since the start, in order; waits up to timeoutMs for new events.
  void collectMapped(int timeoutMs) {
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&descriptor, 1, timeoutMs);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY) {
        mapped_.push_back(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection_)) fail("the display went away");
  }

  std::optional<xcb_window_t> mappedTitled(const std::string& wanted) {
    for (xcb_window_t window : mapped_) {
      if (title(window) == wanted) return window;
    }
    return std::nullopt;
  }

  // The window's pixels (32 bits each at depth 24), empty when it cannot be read.
  std::vector<uint32_t> pixels(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return {};
    const xcb_get_image_cookie_t cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                        geometry->width, geometry->height, ~0u);
    std::free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(connection_, cookie, nullptr);
    if (!image) return {};
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    std::vector<uint32_t> all(data, data + xcb_get_image_data_length(image) / 4);
    std::free(image);
    return all;
  }

  void focus(xcb_window_t window) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(connection_);
  }

  void sendCtrlA(xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
    if (!mapping) fail("no keyboard mapping");
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    xcb_keycode_t keyA = 0;
    for (int code = 0; code < count && keyA == 0; ++code) {
      if (symbols[code * mapping->keysyms_per_keycode] == 'a')
        keyA = static_cast<xcb_keycode_t>(setup->min_keycode + code);
    }
    std::free(mapping);
    if (keyA == 0) fail("no key for A");
    for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
      xcb_key_press_event_t key{};
      key.response_type = type;
      key.detail = keyA;
      key.root = root_;
      key.event = window;
      key.state = XCB_MOD_MASK_CONTROL;
      key.same_screen = 1;
      xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&key));
    }
    xcb_flush(connection_);
  }

  void requestClose(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::vector<xcb_window_t> mapped_;
};

bool painted(const std::vector<uint32_t>& pixels) {
  if (pixels.empty()) return false;
  size_t black = 0;
  for (uint32_t pixel : pixels) black += (pixel & 0xFFFFFF) == 0;
  return black * 2 < pixels.size();
}

long peakRssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Spins until done() holds; fails after timeoutMs or when the process has ended.
void waitFor(Display& display, pid_t pid, int timeoutMs, const char* what,
             const std::function<bool()>& done) {
  const Clock::time_point start = Clock::now();
  while (!done()) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      child = 0;
      fail(std::string("the program ended before ") + what);
    }
    if (millisecondsSince(start) > timeoutMs) fail(std::string("timed out waiting for ") + what);
    display.collectMapped(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool ctrlA = false;
  std::string playerTitle, playlistTitle;
  int arg = 1;
  for (; arg < argc && std::strcmp(argv[arg], "--") != 0; ++arg) {
    if (std::strcmp(argv[arg], "--ctrl-a") == 0) {
      ctrlA = true;
    } else if (std::strcmp(argv[arg], "--close") == 0 && arg + 1 < argc) {
      playerTitle = argv[++arg];
    } else {
      playlistTitle = argv[arg];
    }
  }
  if (playlistTitle.empty() || arg + 1 >= argc)
    fail("usage: [--ctrl-a] [--close PLAYER_TITLE] PLAYLIST_TITLE -- COMMAND [ARG...]");
  char** command = argv + arg + 1;
  const char* timeout = std::getenv("PROBE_TIMEOUT_MS");
  const int timeoutMs = timeout ? std::atoi(timeout) : 300000;

  Display display;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) fail("cannot fork");
  child = pid;
  if (pid == 0) {
    execvp(command[0], command);
    std::perror("exec");
    _exit(127);
  }

  xcb_window_t playlist = 0;
  waitFor(display, pid, timeoutMs, "the playlist window", [&] {
    if (auto found = display.mappedTitled(playlistTitle)) playlist = *found;
    return playlist != 0;
  });
  waitFor(display, pid, timeoutMs, "the first paint", [&] { return painted(display.pixels(playlist)); });
  std::printf("paint_ms=%.1f peak_rss_kib=%ld", millisecondsSince(start), peakRssKib(pid));

  if (ctrlA) {
    // Let the start settle (the first track loads, the list shows its focus) before
    // the key, so the change seen is the key's.
    display.focus(playlist);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    display.collectMapped(0);
    const std::vector<uint32_t> before = display.pixels(playlist);
    const Clock::time_point pressed = Clock::now();
    display.sendCtrlA(playlist);
    waitFor(display, pid, timeoutMs, "the list to change after Ctrl+A",
            [&] { return display.pixels(playlist) != before; });
    std::printf(" ctrl_a_ms=%.1f", millisecondsSince(pressed));
  }

  int status = 0;
  if (!playerTitle.empty()) {
    std::optional<xcb_window_t> player;
    waitFor(display, pid, timeoutMs, "the player window",
            [&] { return (player = display.mappedTitled(playerTitle)).has_value(); });
    const Clock::time_point asked = Clock::now();
    display.requestClose(*player);
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (millisecondsSince(asked) > timeoutMs) fail("timed out waiting for the exit");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf(" exit_ms=%.1f", millisecondsSince(asked));
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::printf("\n");
  return 0;
}
