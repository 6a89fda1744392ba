#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Without a display Qt prints a stack of plugin errors and aborts; say it in
// one line instead.
inline bool quillonHaveDisplay(const char *program)
{
    const char *qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && *qpa)
        return true;
    const char *x = std::getenv("DISPLAY");
    const char *w = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (w && *w))
        return true;
    std::fprintf(stderr, "%s: no display found (set DISPLAY, or run it under xvfb-run).\n", program);
    return false;
}

// Window placement (the preview beside the editor, tiling, stored places)
// needs a platform that lets a program place its windows: in a Wayland
// session that also has an X server (Xwayland), Quillon runs on X11 unless
// the user chose the platform. Returns the platform set, or nullptr.
inline const char *quillonPreferX11()
{
    const char *qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && *qpa)
        return nullptr;
    const char *x = std::getenv("DISPLAY");
    const char *w = std::getenv("WAYLAND_DISPLAY");
    const char *session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland = (w && *w) || (session && std::strcmp(session, "wayland") == 0);
    if (!wayland || !x || !*x)
        return nullptr;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return "xcb";
}

// Qt's modules for fcitx5 and IBus hand a key back late when the input
// method answered it after the module stopped waiting for the answer, while
// a later key whose answer came in time goes straight through: under load a
// fast typist's keys then reach the editor out of order ("<pkmnolp" for
// "<pklmnop", "<BASE" for "<BODY"). In their synchronous modes each key is
// answered before the next is read, at the cost of one round trip to the
// input method per key on the window thread. A mode the user chose in the
// environment stays.
inline void quillonInputMethodKeysInOrder()
{
    setenv("FCITX_QT_USE_SYNC", "1", 0);
    setenv("IBUS_ENABLE_SYNC_MODE", "1", 0);
}
