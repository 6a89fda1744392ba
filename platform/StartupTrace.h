#pragma once
// Marks of the start-up, printed to stderr with the milliseconds since the
// process started when QUILLON_STARTUP_TRACE is set; nothing otherwise.
void startupMark(const char *what);
