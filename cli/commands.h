// The commands. Each gets its own arguments (argv[0] is the command's name), writes its
// result to standard output and its errors to standard error, and answers an exit code.
#pragma once
#include <getopt.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/boardfiles.h"
#include "text/boardtext.h"

int ExportCommand(int argc, char** argv);
int ImportCommand(int argc, char** argv);
int DiffCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
int ShowCommand(int argc, char** argv);
int MergeCommand(int argc, char** argv);
int GetCommand(int argc, char** argv);
int SetCommand(int argc, char** argv);
int ResolveCommand(int argc, char** argv);
int RenderCommand(int argc, char** argv);
int HelpCommand(int argc, char** argv);

// Writes the usage (--help) to standard output; and the one-line hint that follows a usage error.
void WriteUsage();
// Reads an ITEM argument, "N" or "N-M", into items; false when it is no item or range of items.
bool AddItems(const std::string& arg, std::vector<int>& items);
int UsageError(std::string_view message);

// What a value or an argument is, for the usage and the shell's completion.
enum class ArgKind {
  None,       // nothing the shell can offer
  File,       // a file name
  Directory,  // a directory name
  Item,       // an item number, or a range such as 1-18
  Choice,     // one of the words in the option's Choices
};

// One option of a command or of the program: the parser, --help and the bash completion
// all read it from here, so an option added to a list is everywhere at once.
struct CommandOption {
  const char* Long;                // the long name
  int HasArg;                      // no_argument, required_argument or optional_argument
  int Id;                          // what the handler receives
  const char* Help = nullptr;      // its line in --help; none for another name of the entry before
  const char* Value = nullptr;     // the value's name in --help ("FILE"), when it takes one
  ArgKind Kind = ArgKind::None;    // what the value is
  const char* Choices = nullptr;   // for ArgKind::Choice: the values, separated by blanks
  char Short = 0;                  // the one-letter form (its Id is the same letter)
};

// A command: its name, its arguments and its options.
struct CommandSpec {
  const char* Name;                        // as typed
  const char* Args;                        // its other arguments in --help ("[FILE]"), "" for none
  ArgKind ArgsKind;                        // what those arguments are
  const char* Help;                        // what it does, one line of --help
  std::span<const CommandOption> Options;  // its options, -h and --help aside
  int (*Run)(int argc, char** argv);       // runs it (argv[0] is its name)
};
extern const CommandSpec ExportSpec, ImportSpec, DiffSpec, CheckSpec, ShowSpec, MergeSpec, GetSpec, SetSpec, HelpSpec;
extern const CommandSpec ResolveSpec, RenderSpec;
// Every command, in the order --help lists them.
extern const std::span<const CommandSpec* const> Commands;
// The program's own options, before the command.
extern const std::span<const CommandOption> ProgramOptions;
// -h and --help, which every command takes as well.
extern const CommandOption CommandHelpOption;

// One command's usage (COMMAND --help, help COMMAND): its synopsis, what it does, its options.
void WriteCommandUsage(const CommandSpec& command);
// The command of that name; null when there is none.
const CommandSpec* FindCommand(std::string_view name);

// Reads a command's options (anywhere among its arguments) and its other arguments.
// -h and --help print the usage. The handler answers an error message, empty when the
// option is good. Answers -1 to go on, or the exit code to end with.
int ParseCommandOptions(int argc, char** argv, std::span<const CommandOption> options,
                        std::vector<std::string>& positionals,
                        const std::function<std::string(int id, const char* arg)>& handle);
