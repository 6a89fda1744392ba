#pragma once
// Creates the application and Lexmend's window over the executable's folder.
int runLexmend(int argc, char **argv);
