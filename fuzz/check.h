// A fuzz target's own assertion: unlike assert() it stays in every build, and
// aborting is what makes libFuzzer keep the input that failed.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHECK(cond)                                                                                      \
    do {                                                                                                 \
        if (!(cond)) {                                                                                   \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                        \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)
