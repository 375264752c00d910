#pragma once

// The program from start to end: the user check, then the main window, the data module and the line
// editor in that order, then the event loop. Returns the process's exit status: 0 after a normal run
// and after refusing an unregistered user; 1 when the database cannot be reached or start-up fails.
int runProgram();
