#pragma once

class CmdLineOptions;

// Start-up in command-line mode: the store and the decoder are made, a log
// file named with -f is opened as a reader source, and the program ends.
// Errors go to standard error. Returns the process exit status.
int runCommandLine(const CmdLineOptions& options);
