#pragma once
// Creates the application, the context over the executable's folder and the
// user's settings store, runs Main and the event loop.
int runQuillon(int argc, char **argv);
