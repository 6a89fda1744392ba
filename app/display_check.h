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

// fcitx5's Qt module hands a key back late when the input method answered it
// before the module began to wait for the answer: under load a fast typist's
// keys then reach the editor out of order ("<pkmnolp" for "<pklmnop"). In its
// synchronous mode each key is answered before the next is read. A choice
// the user made in the environment stays.
inline void quillonInputMethodKeysInOrder()
{
    setenv("FCITX_QT_USE_SYNC", "1", 0);
}
