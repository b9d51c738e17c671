// The command line: vlmstr [-C DIR] [COMMAND [ARGS]].
#pragma once

// Reads the arguments. Changes to the -C directory, answers --help and --version, runs a
// command and ends the process with its exit code (through Halt). Returns only when no
// command was given: the editor then starts in the current directory.
void RunCommandLine(int argc, char** argv);
// --line was given (with no command): the line mode runs instead of the editor.
bool LineModeAsked();
