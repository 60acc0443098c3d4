// startwatch: starts a program on the X display and prints, in
// milliseconds, how long it took until it mapped its first ordinary
// top-level window (one whose first, preferred _NET_WM_WINDOW_TYPE is
// _NET_WM_WINDOW_TYPE_NORMAL: splash screens and dialogs do not count, even
// though they list the normal type as their fallback). The program is then
// left alone for the settle time (0 unless given), ended with SIGTERM (and
// SIGKILL when it is still there after 10 seconds), and the time from the
// signal to its end follows on the same line (-1 when it had to be killed),
// then the wall-clock time of its end in milliseconds since 1970 (to compare
// with the times of a log).
//
//   startwatch [--timeout SECONDS] [--settle MILLISECONDS] -- PROGRAM [ARGS...]
//
// Exits 0 with "<window ms> <end ms> <end epoch ms>" on standard output, 1
// when no window came in time or the program ended first, 2 on wrong use.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

bool isNormalWindow(xcb_connection_t* c, xcb_window_t window, xcb_atom_t typeAtom, xcb_atom_t normal)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, typeAtom, XCB_ATOM_ATOM, 0, 32), nullptr);
    bool found = false;
    if (reply) {
        const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        // The list is in the order of preference, and toolkits add
        // "normal" at its end as the fallback for window managers that know
        // no other type (Qt lists a splash screen as splash, then normal):
        // only the first type tells what the window is.
        found = n > 0 && types[0] == normal;
        std::free(reply);
    }
    return found;
}

// Ends the child: the milliseconds from SIGTERM to its end, or -1 when it
// was still there after 10 seconds and was killed.
double endChild(pid_t child)
{
    const auto signalled = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    while (std::chrono::steady_clock::now() - signalled < std::chrono::seconds(10)) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - signalled).count();
        usleep(1000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    double timeout = 60;
    double settleMs = 0;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc)
            timeout = std::atof(argv[++first]);
        else if (std::strcmp(argv[first], "--settle") == 0 && first + 1 < argc)
            settleMs = std::atof(argv[++first]);
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: startwatch [--timeout SECONDS] [--settle MILLISECONDS] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startwatch: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_flush(c);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("startwatch: exec");
        _exit(127);
    }
    const auto elapsedMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    int result = 1;
    double shownMs = 0;
    while (elapsedMs() < timeout * 1000) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "startwatch: the program ended before it showed a window\n");
            xcb_disconnect(c);
            return 1;
        }
        poll(&fd, 1, 50);
        bool shown = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                shown = shown || (!map->override_redirect && isNormalWindow(c, map->window, typeAtom, normal));
            }
            std::free(event);
        }
        if (shown) {
            shownMs = elapsedMs();
            result = 0;
            break;
        }
    }
    if (result != 0) {
        std::fprintf(stderr, "startwatch: no window within %.0f s\n", timeout);
        endChild(child);
        xcb_disconnect(c);
        return result;
    }
    if (settleMs > 0)
        usleep(useconds_t(settleMs * 1000));
    if (waitpid(child, nullptr, WNOHANG) == child) {
        std::fprintf(stderr, "startwatch: the program ended by itself after its window showed\n");
        xcb_disconnect(c);
        return 1;
    }
    const double endMs = endChild(child);
    const auto endedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    std::printf("%.1f %.1f %lld\n", shownMs, endMs, static_cast<long long>(endedAt));
    std::fflush(stdout);
    xcb_disconnect(c);
    return result;
}
