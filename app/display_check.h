#pragma once
#include <cstdio>
#include <cstdlib>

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
