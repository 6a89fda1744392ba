#pragma once
#include <cstdio>
#include <cstring>

// "--help" and "--version", alone on the command line, are answered on
// standard output before anything touches a display. Any other command line
// is left to the program (for Quillon, the page to open). Returns true when
// the option was answered.
inline bool quillonInfoOption(int argc, char **argv, const char *command, const char *help)
{
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", command, QUILLON_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help, stdout);
        return true;
    }
    return false;
}
