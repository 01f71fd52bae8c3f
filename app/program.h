#pragma once
// The program as its main runs it: the application object, the program's
// windows on the current directory, the main window shown, then the event
// loop until the main window has closed. Benchmarks run the program through
// this too, so they time what a user starts.

int runProgram(int &argc, char **argv);
