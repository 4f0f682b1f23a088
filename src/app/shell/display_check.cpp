/*
 * Probes the X11 and Wayland endpoints named in the environment and answers with a reason, or with
 * an empty string when a window can open. The requested platform decides which of the two is
 * tried, and one that answers is enough.
 */
#include "app/shell/display_check.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace plivora::app {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool x11Reachable() {
    if (environment("DISPLAY").empty()) return false;
    // xcb_connect returns an object even when it fails, so failure is read from its error state
    // and the object is released either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

bool waylandReachable() {
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    // An absolute name is the socket's own path; "wayland-0" is looked up in the runtime
    // directory.
    std::string socket = name.front() == '/' ? name : environment("XDG_RUNTIME_DIR") + "/" + name;
    struct stat info {};
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::string missingDisplay() {
    // QT_QPA_PLATFORM may name a list ("wayland;xcb") and options ("xcb:foo").
    std::string platform = environment("QT_QPA_PLATFORM");
    // "wayland;xcb" gives "wayland"; without a separator the whole value stays.
    std::string_view first = std::string_view(platform).substr(0, platform.find_first_of(";:"));
    bool anyPlatform = first.empty();
    if (!anyPlatform && first != "xcb" && first.rfind("wayland", 0) != 0) return "";  // offscreen, vnc, eglfs ...
    if ((anyPlatform || first == "xcb") && x11Reachable()) return "";
    if ((anyPlatform || first.rfind("wayland", 0) == 0) && waylandReachable()) return "";
    if (platform.empty() && environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty())
        return "no display (set DISPLAY or WAYLAND_DISPLAY)";
    return "the display cannot be reached";
}

}  // namespace plivora::app
