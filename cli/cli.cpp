/*
 * Turns the program's arguments into a change of directory, a reference for the editor, or one
 * command whose exit code ends the process. RunCommandLine parses the options before the command,
 * looks the next word up in the command table and hands the rest to that command's Run, which
 * reads its own options through ParseCommandOptions. The parsers and the usage writers read the
 * same option tables, so help and parsing agree. Both parsers share getopt's globals, so each
 * resets optind before its loop. Output goes to Out and Err, which Finish flushes before Halt.
 */
#include "cli/cli.h"

#include <signal.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/font.h"
#include "text/output.h"
#include "cli/reffile.h"
#include "base/halt.h"
#include "base/quote.h"

#ifndef VLM_VERSION
#define VLM_VERSION "0"
#endif

namespace {

// Ids for options without a letter start at 256, above every character code, so they cannot be
// mistaken for a letter or for the ':' and '?' that getopt_long returns.
enum { VersionOption = 256, ReferenceOption, LineOption };
constexpr CommandOption ProgramOptionList[] = {
    {"directory", required_argument, 'C', "work in DIR: both files are read and written there", "DIR",
     ArgKind::Directory, nullptr, 'C'},
    {"help", no_argument, 'h', "this help", nullptr, ArgKind::None, nullptr, 'h'},
    {"version", no_argument, VersionOption, "the version and the licence"},
    {"reference", required_argument, ReferenceOption, "the editor's F2 and F4 compare with FILE's prompts", "FILE",
     ArgKind::File},
    {"line", no_argument, LineOption, "edit one command a line, on standard input and output"},
};

// --line was given.
bool LineAsked = false;

// Holds only addresses, which are constants, so the table is ready whatever order the specs
// themselves are initialized in.
constexpr const CommandSpec* CommandList[] = {&ExportSpec, &ImportSpec, &DiffSpec, &CheckSpec, &ShowSpec, &MergeSpec,
                                               &GetSpec, &SetSpec, &ResolveSpec, &RenderSpec, &HelpSpec};

// An option as --help shows it: "-C, --directory=DIR", "    --color[=WHEN]".
std::string OptionNames(std::span<const CommandOption> options, size_t first) {
  const CommandOption& o = options[first];
  // The four blanks are as wide as "-C, ", which lines the long names up.
  std::string names = o.Short ? std::string("-") + o.Short + ", " : std::string("    ");
  // An entry without Help is another name of the entry before it, so the loop goes on until the
  // next entry that has a Help text of its own.
  for (size_t i = first; i < options.size() && (i == first || !options[i].Help); ++i) {
    if (i != first) names += ", ";
    names += std::string("--") + options[i].Long;
    if (options[i].HasArg == required_argument) names += std::string("=") + options[i].Value;
    if (options[i].HasArg == optional_argument) names += std::string("[=") + options[i].Value + "]";
  }
  return names;
}

// One line of --help: the left column, then the text from column 24 (on a line of its
// own when the left column is too wide).
void WriteHelpLine(const std::string& left, const char* text) {
  constexpr size_t Column = 24;
  Out << left;
  // The 2 keeps at least two blanks between the columns: a left side of 22 characters still shares
  // the line, one of 23 sends the text to the next.
  if (left.size() + 2 > Column) Out << '\n' << std::string(Column, ' ');
  else Out << std::string(Column - left.size(), ' ');
  Out << text << '\n';
}

// A command's option with a one-letter form goes two columns further in, so that it does
// not stand where the commands do.
void WriteOptions(std::span<const CommandOption> options, const char* indent, bool command = false) {
  // Entries without Help are skipped because OptionNames has already put them on the line of the
  // entry they belong to.
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i].Help)
      WriteHelpLine(indent + std::string(command && options[i].Short ? "  " : "") + OptionNames(options, i),
                    options[i].Help);
}

}  // namespace

const std::span<const CommandSpec* const> Commands = CommandList;
const std::span<const CommandOption> ProgramOptions = ProgramOptionList;
const CommandOption CommandHelpOption = {"help", no_argument, 'h', "this help", nullptr, ArgKind::None, nullptr, 'h'};

bool LineModeAsked() { return LineAsked; }

void WriteUsage() {
  Out << "Usage: vlmstr [-C DIR] [COMMAND [ARGS]]\n"
         "The string configuration editor of the VELMORAN bulletin-board system.\n"
         "Without a command: the full-screen editor of STRINGS.DAT's prompts (F10 saves);\n"
         "with --line, the same editing one command a line.\n"
         "\n"
         "Commands:\n";
  for (const CommandSpec* command : Commands) {
    // Args is dereferenced here and in WriteCommandUsage, so a command without arguments must give
    // "" and not null.
    WriteHelpLine(std::string("  ") + command->Name + (*command->Args ? " " : "") + command->Args, command->Help);
    WriteOptions(command->Options, "  ", true);
  }
  Out << "Each command also takes -h, --help.\n"
         "\n"
         "Options:\n";
  WriteOptions(ProgramOptions, "  ");
  Out << "\n"
         "The files are STRINGS.DAT (the prompts) and VLM-STR.DAT (names, help lines and\n"
         "types) in the current directory, or in DIR. See vlmstr(1).\n";
}

// Only the whole name matches, case included, whereas getopt_long also takes a long option cut
// short as long as it stays unambiguous.
const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec* command : Commands)
    if (name == command->Name) return command;
  return nullptr;
}

void WriteCommandUsage(const CommandSpec& command) {
  Out << "Usage: vlmstr [-C DIR] " << command.Name << (command.Options.empty() ? "" : " [OPTIONS]")
      << (*command.Args ? " " : "") << command.Args << "\n"
      << "vlmstr " << command.Name << ": " << command.Help << ".\n"
      << "\n"
      << "Options:\n";
  WriteOptions(command.Options, "  ");
  // The help option is in no command's own list, so it is passed as a span of one to get the same
  // layout.
  WriteOptions(std::span(&CommandHelpOption, 1), "  ");
  Out << "\n"
         "See vlmstr --help for the other commands, vlmstr(1) for the whole manual.\n";
}

// Does not end the process: it answers the exit code, so a command can return it and
// RunCommandLine can pass it to Finish.
int UsageError(std::string_view message) {
  Complain(message);
  Err << "Try 'vlmstr --help' for more information.\n";
  return ExitUsage;
}

namespace {

// Only the codes ExitOk and ExitFound are replaced when the flush fails; a code that already
// reports a failure is kept. Err is flushed last so that the complaint about standard output goes
// out too.
[[noreturn]] void Finish(int code) {
  // Results that did not reach standard output are no success.
  if (!Flush(Out) && (code == ExitOk || code == ExitFound)) {
    Complain(std::string("standard output: ") + std::strerror(Out.Errno));
    code = ExitFileError;
  }
  Flush(Err);
  Halt(code);
}

// The option getopt_long just refused: its letter, or the argument as given for a long one.
std::string RefusedOption(char** argv) {
  // For an unknown long option getopt_long sets optopt to 0 and has already moved optind past it,
  // so the argument is at optind - 1. In a cluster such as -xq optind may not have moved yet, so a
  // letter has to come from optopt.
  return optopt ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
}

bool IsDirectory(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// getopt_long's table of the options, and --help as every list holds it when help is set.
std::vector<option> LongOptions(std::span<const CommandOption> options, const CommandOption* help) {
  std::vector<option> longs;
  // The null flag makes getopt_long return the Id itself. The names are borrowed, not copied, so
  // the option list must outlive the table.
  for (const CommandOption& o : options) longs.push_back({o.Long, o.HasArg, nullptr, o.Id});
  if (help) longs.push_back({help->Long, help->HasArg, nullptr, help->Id});
  // getopt_long finds the end of the table by this entry of zeros.
  longs.push_back({nullptr, 0, nullptr, 0});
  return longs;
}

}  // namespace

void RunCommandLine(int argc, char** argv) {
  // No extra help entry is passed, since ProgramOptions holds --help itself.
  const std::vector<option> longs = LongOptions(ProgramOptions, nullptr);
  // "+": the options end at the command; what follows is the command's.
  std::string shorts = "+:";
  // The ':' after the "+" makes a missing value come back as ':' instead of '?'. With the list
  // above the result is "+:C:h".
  for (const CommandOption& o : ProgramOptions)
    if (o.Short) shorts += std::string(1, o.Short) + (o.HasArg == required_argument ? ":" : "");
  // Silences getopt's own messages; UsageError words them instead.
  opterr = 0;
  optind = 0;
  const char* reference = nullptr;  // --reference's file
  int c;
  while ((c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
    switch (c) {
      // Finish never returns, so the cases that end in it need no break.
      case 'h':
        WriteUsage();
        Finish(ExitOk);
      case VersionOption:
        Out << "vlmstr " << VLM_VERSION << "\n"
            << "Copyright (C) 2026 The vlmstr developers.\n"
               "License MIT: <https://opensource.org/licenses/MIT>\n"
               "There is NO WARRANTY, to the extent permitted by law.\n"
            << FontNotice;
        Finish(ExitOk);
      case LineOption:
        LineAsked = true;
        break;
      case 'C':
        // Like make -C and git -C: each directory is taken from the one before.
        if (::chdir(optarg) != 0) {
          Complain("cannot change to directory " + QuoteName(optarg) + ": " + std::strerror(errno));
          Finish(ExitFileError);
        }
        break;
      case ReferenceOption:
        // Points into argv and is used only after the loop, so a relative FILE is taken from the
        // final directory even when -C comes after it. The last of several wins.
        reference = optarg;
        break;
      case ':':
        // optopt holds the Id of the option that lacks its value. Only --reference and --directory
        // take one, so two wordings are enough.
        Finish(UsageError(std::string("option ") + argv[optind - 1] +
                          (optopt == ReferenceOption ? " needs a file" : " needs a directory")));
      default:
        Finish(UsageError("unknown option " + RefusedOption(argv)));
    }
  }
  if (optind >= argc) {
    // The editor's reference, read from the directory it works in, before the terminal is taken.
    if (reference) {
      DefsFile defs = ReadDefinitions(DefinitionsFileName);
      ReferenceState state;
      int exitCode = ExitOk;
      if (!ReadReferenceFile(reference, defs, state, exitCode)) Finish(exitCode);
      SetReference(state);
    }
    return;
  }
  if (reference) Finish(UsageError("--reference is for the editor; the commands take no reference"));
  if (LineAsked) Finish(UsageError(std::string("--line takes no command (") + argv[optind] + ")"));

  const std::string name = argv[optind];
  // A file-size limit is an error a command reports ("File too large"), not its silent end.
  ::signal(SIGXFSZ, SIG_IGN);
  if (const CommandSpec* command = FindCommand(name)) {
    char** args = argv + optind;
    // For "vlmstr -C d diff x" optind is 3 and argc 5, so the command gets the two arguments
    // "diff" and "x".
    const int count = argc - optind;
    optind = 0;
    Finish(command->Run(count, args));
  }
  std::string message = "unknown command " + QuoteName(name);
  // Reached only when no command has that name, so a directory named like a command does not get
  // this hint.
  if (IsDirectory(name.c_str())) message += " (to edit the board in that directory: vlmstr -C " + name + ")";
  Finish(UsageError(message));
}

int ParseCommandOptions(int argc, char** argv, std::span<const CommandOption> options,
                        std::vector<std::string>& positionals,
                        const std::function<std::string(int id, const char* arg)>& handle) {
  const std::vector<option> longs = LongOptions(options, &CommandHelpOption);
  const std::string command = argv[0];
  // Without a "+", getopt_long moves the other arguments behind the options, which is how options
  // may follow them. It reorders argv in place.
  std::string shorts = ":h";
  for (const CommandOption& o : options)
    if (o.Short) shorts += std::string(1, o.Short) + (o.HasArg == required_argument ? ":" : "");
  opterr = 0;
  optind = 0;
  int c;
  while ((c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
    // Acts as soon as help is met: a bad option before it is still an error, and nothing after it
    // is looked at.
    if (c == CommandHelpOption.Id) {
      // The command's own usage; the program's where the name is no command's.
      if (const CommandSpec* own = FindCommand(command)) WriteCommandUsage(*own);
      else WriteUsage();
      return ExitOk;
    }
    if (c == ':') return UsageError(command + ": option " + argv[optind - 1] + " needs a value");
    if (c == '?') return UsageError(command + ": unknown option " + RefusedOption(argv));
    // 'h', ':' and '?' are dealt with above, so no option may use them as its Id. The handler gets
    // null when the option has no value, and the first error it answers ends the parse.
    if (std::string error = handle(c, optarg); !error.empty()) return UsageError(command + ": " + error);
  }
  // Appends without clearing, so the caller passes an empty list. The -1 is below every exit code,
  // which is why callers test for rc >= 0.
  for (int i = optind; i < argc; ++i) positionals.emplace_back(argv[i]);
  return -1;
}

// help [COMMAND]: the program's usage, or that command's.
int HelpCommand(int argc, char** argv) {
  std::vector<std::string> args;
  // With no options in the list the handler is never called; it is there only to fill the
  // parameter.
  int rc = ParseCommandOptions(argc, argv, {}, args, [](int, const char*) { return std::string(); });
  if (rc >= 0) return rc;
  if (args.size() > 1) return UsageError("help: one command at most");
  if (args.empty()) {
    WriteUsage();
    return ExitOk;
  }
  const CommandSpec* command = FindCommand(args[0]);
  if (!command) return UsageError("help: no command " + QuoteName(args[0]));
  WriteCommandUsage(*command);
  return ExitOk;
}

constinit const CommandSpec HelpSpec = {"help", "[COMMAND]", ArgKind::None, "the usage, or COMMAND's", {},
                                        HelpCommand};
