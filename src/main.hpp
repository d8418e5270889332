#pragma once

#include <string>
#include <string_view>

// The program's own stages (the package main). The entry point calls them in order; the
// tests call them one at a time.

// With --help, writes the help text to standard error and ends the process with status 0.
void runpage();

// Creates $HOME/.config (one level, mode 0777 before the umask) when the status query says
// it does not exist; does nothing in every other case.
void checkforconfigfolder();

// The run sequence after start-up: options, help, folders, colours, logo, layout, end.
// Returns the exit status.
int RunBanner(int argc, char** argv);
