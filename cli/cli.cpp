#include "cli/cli.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/output.h"
#include "screen/halt.h"

#ifndef VLM_VERSION
#define VLM_VERSION "0"
#endif

const char* const UsageText =
    "Usage: vlmstr [-C DIR] [COMMAND [ARGS]]\n"
    "The string configuration editor of the VELMORAN bulletin-board system.\n"
    "Without a command, edits the prompts of STRINGS.DAT on the full screen (F10 saves).\n"
    "\n"
    "Commands:\n"
    "  export [FILE] [--from=STRINGS]  the prompts as UTF-8 text, to FILE or standard output\n"
    "  import FILE [--dry-run]         sets the prompts that FILE lists\n"
    "  diff [OTHER]                    the prompts that differ from the defaults (or OTHER)\n"
    "  check [--strict] [--all]        every problem of VLM-STR.DAT and STRINGS.DAT\n"
    "  show [ITEM...] [--color=WHEN]   the prompts in their colours (auto, always, never)\n"
    "\n"
    "Options:\n"
    "  -C DIR      work in DIR: both files are read and written there\n"
    "  -h, --help  this help\n"
    "  --version   the name and version\n"
    "\n"
    "The files are STRINGS.DAT (the prompts) and VLM-STR.DAT (names, help lines and\n"
    "types) in the current directory, or in DIR. See vlmstr(1).\n";

int UsageError(std::string_view message) {
  Complain(message);
  Err << "Try 'vlmstr --help' for more information.\n";
  return ExitUsage;
}

namespace {

struct Command {
  const char* Name;
  int (*Run)(int argc, char** argv);
};
constexpr Command Commands[] = {{"export", ExportCommand},
                                {"import", ImportCommand},
                                {"diff", DiffCommand},
                                {"check", CheckCommand},
                                {"show", ShowCommand}};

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
  return optopt ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
}

bool IsDirectory(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void RunCommandLine(int argc, char** argv) {
  enum { VersionOption = 256 };
  static const option Longs[] = {{"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, VersionOption},
                                 {"directory", required_argument, nullptr, 'C'},
                                 {nullptr, 0, nullptr, 0}};
  opterr = 0;
  optind = 0;
  int c;
  // "+": the options end at the command; what follows is the command's.
  while ((c = getopt_long(argc, argv, "+:hC:", Longs, nullptr)) != -1) {
    switch (c) {
      case 'h':
        Out << UsageText;
        Finish(ExitOk);
      case VersionOption:
        Out << "vlmstr " << VLM_VERSION << '\n';
        Finish(ExitOk);
      case 'C':
        // Like make -C and git -C: each directory is taken from the one before.
        if (::chdir(optarg) != 0) {
          Complain(std::string("cannot change to directory ") + optarg + ": " + std::strerror(errno));
          Finish(ExitFileError);
        }
        break;
      case ':':
        Finish(UsageError(std::string("option ") + argv[optind - 1] + " needs a directory"));
      default:
        Finish(UsageError("unknown option " + RefusedOption(argv)));
    }
  }
  if (optind >= argc) return;

  const std::string name = argv[optind];
  for (const Command& command : Commands)
    if (name == command.Name) {
      char** args = argv + optind;
      const int count = argc - optind;
      optind = 0;
      Finish(command.Run(count, args));
    }
  std::string message = "unknown command " + name;
  if (IsDirectory(name.c_str())) message += " (to edit the board in that directory: vlmstr -C " + name + ")";
  Finish(UsageError(message));
}

int ParseCommandOptions(int argc, char** argv, std::initializer_list<CommandOption> options,
                        std::vector<std::string>& positionals,
                        const std::function<std::string(int id, const char* arg)>& handle) {
  std::vector<option> longs;
  for (const CommandOption& o : options) longs.push_back({o.Long, o.HasArg, nullptr, o.Id});
  longs.push_back({"help", no_argument, nullptr, 'h'});
  longs.push_back({nullptr, 0, nullptr, 0});
  const std::string command = argv[0];
  opterr = 0;
  optind = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":h", longs.data(), nullptr)) != -1) {
    if (c == 'h') {
      Out << UsageText;
      return ExitOk;
    }
    if (c == ':') return UsageError(command + ": option " + argv[optind - 1] + " needs a value");
    if (c == '?') return UsageError(command + ": unknown option " + RefusedOption(argv));
    if (std::string error = handle(c, optarg); !error.empty()) return UsageError(command + ": " + error);
  }
  for (int i = optind; i < argc; ++i) positionals.emplace_back(argv[i]);
  return -1;
}
