// export: every prompt as a line of UTF-8 text, in item order.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/output.h"
#include "screen/halt.h"

namespace {
constexpr CommandOption Options[] = {
    {"from", required_argument, 'f', "read STRINGS, a file in STRINGS.DAT format", "STRINGS",
     ArgKind::File},
};
}  // namespace

constinit const CommandSpec ExportSpec = {"export", "[FILE]", ArgKind::File,
                                          "the prompts as UTF-8 text, to FILE or standard output", Options,
                                          ExportCommand};

int ExportCommand(int argc, char** argv) {
  std::string from = StringsFileName;
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, ExportSpec.Options, args, [&](int, const char* arg) {
    from = arg;
    return std::string();
  });
  if (rc >= 0) return rc;
  if (args.size() > 1) return UsageError("export: one output file at most");

  DefsFile defs;
  StringsImage image;
  int exitCode = ExitOk;
  if (!LoadBoard(from, defs, image, exitCode)) return exitCode;

  std::string text = std::string(ExportHeader) + "\n";
  for (int item = 1; item <= RequiredItems; ++item)
    text += PromptLine(item, NameOf(defs, item), image.Record.Prompts[SlotOfItem(item)].View()) + "\n";

  if (args.empty() || args[0] == "-") {
    Out << text;
    return ExitOk;
  }
  const std::string& path = args[0];
  // The text is in place before the file is opened: nothing is allocated between the
  // truncation and the write, so running out of memory cannot leave an empty file.
  TextOut file{-1, std::move(text), false, 0};
  file.Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file.Fd < 0) {
    Complain(path, std::strerror(errno));
    return ExitFileError;
  }
  bool ok = Flush(file);
  int saved = file.Errno;
  if (::close(file.Fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    Complain(path, std::strerror(saved));
    return ExitFileError;
  }
  return ExitOk;
}
