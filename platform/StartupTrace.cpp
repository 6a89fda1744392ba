/*
 * Prints how many milliseconds after the start of the process a point was reached, as the
 * boot-time clock's reading less the kernel's record of the start.
 */
#include "platform/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The process's start in seconds since boot, from /proc/self/stat.
double processStart()
{
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    // The command name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // Field 22 (starttime) is the 20th after the command's name.
    for (int i = 3; i <= 22 && rest >> field; ++i) {
    }
    return std::atof(field.c_str()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

void startupMark(const char *what)
{
    // Static, so the environment is read once, at the first call.
    static const bool on = std::getenv("QUILLON_STARTUP_TRACE") != nullptr;
    if (!on)
        return;
    static const double start = processStart();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double t = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    std::fprintf(stderr, "startup %7.1f ms  %s\n", (t - start) * 1000.0, what);
}
