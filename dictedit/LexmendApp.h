#pragma once
// Creates the application and Lexmend's window over the program folder
// (platform/ProgramFolders.h).
int runLexmend(int argc, char **argv);
