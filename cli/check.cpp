// check: every problem of the two files, as the editor would meet them, without stopping.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/pipecodes.h"
#include "cli/prompttext.h"
#include "screen/halt.h"

namespace {

// The tally of what check found.
struct CheckTally {
  int Errors;    // problems the editor refuses or that lose text
  int Warnings;  // likely mistakes that the editor accepts
};

void Report(CheckTally& tally, const std::string& where, bool error, const std::string& message) {
  Out << where << ": " << (error ? "error: " : "warning: ") << message << '\n';
  ++(error ? tally.Errors : tally.Warnings);
}

std::string ItemLabel(const DefsFile& defs, int item) {
  std::string label = "item " + std::to_string(item);
  const std::string name = NameOf(defs, item);
  if (!name.empty()) label += " \"" + EncodeText(name) + "\"";
  return label;
}

void CheckDefinitions(CheckTally& tally, const DefsFile& defs) {
  for (const Finding& f : defs.Findings) {
    std::string where = DefinitionsFileName;
    if (f.Line > 0) where += ":" + std::to_string(f.Line);
    Report(tally, where, f.IsError, f.Message);
  }
}

void CheckStrings(CheckTally& tally, const DefsFile& defs) {
  const std::string file = StringsFileName;
  StringsImage image;
  const StringsRead read = ReadStringsImage(file, image);
  if (read == StringsRead::Missing) {
    Report(tally, file, false, "not found; the editor creates it with the default prompts");
    return;
  }
  if (read == StringsRead::Unreadable) {
    Report(tally, file, true, "cannot be read: " + image.Error);
    return;
  }
  // The editor opens the file for reading and writing.
  if (int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
    ::close(fd);
  } else {
    Report(tally, file, true, std::string("cannot be opened for writing (") + std::strerror(errno) +
                                  "); the editor refuses to start");
  }
  if (read == StringsRead::WrongVersion) {
    std::string message = StringsReadMessage(file, read, image);
    Report(tally, file, true, message.substr(file.size() + 2) + "; the editor refuses it");
  }
  constexpr size_t RecordSize = sizeof(StringsRecord);
  if (image.Size < RecordSize)
    Report(tally, file, true,
           std::to_string(image.Size) + " bytes, not " + std::to_string(RecordSize) +
               "; the editor reads what is missing as empty prompts");
  else if (image.Size > RecordSize)
    Report(tally, file, true,
           std::to_string(image.Size) + " bytes, not " + std::to_string(RecordSize) +
               "; the editor ignores the rest and drops it at the next save");
  for (int item = 1; item <= RequiredItems; ++item) {
    const int slot = SlotOfItem(item);
    const PromptSlot& prompt = image.Record.Prompts[slot];
    const std::string where = file + ": " + ItemLabel(defs, item);
    if (prompt.Len > 80)
      Report(tally, where, true,
             "length byte " + std::to_string(prompt.Len) + " (offset " + std::to_string(6 + 81 * slot) +
                 ") is above 80; the editor uses the first 80 characters");
    for (const UnknownCode& code : UnknownPipeCodes(prompt.View()))
      Report(tally, where + ", column " + std::to_string(code.Column), false,
             "unknown pipe code " + EncodeText(code.Code) + (code.Hint.empty() ? "" : " (" + code.Hint + ")"));
  }
}

constexpr CommandOption Options[] = {
    {"strict", no_argument, 's', "warnings count as errors"},
};
}  // namespace

constinit const CommandSpec CheckSpec = {"check", "", ArgKind::None, "every problem of VLM-STR.DAT and STRINGS.DAT",
                                         Options, CheckCommand};

int CheckCommand(int argc, char** argv) {
  bool strict = false;
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, CheckSpec.Options, args, [&](int, const char*) {
    strict = true;
    return std::string();
  });
  if (rc >= 0) return rc;
  if (!args.empty()) return UsageError("check: no arguments, only --strict");

  CheckTally tally{};
  const DefsFile defs = ReadDefinitions(DefinitionsFileName);
  CheckDefinitions(tally, defs);
  CheckStrings(tally, defs);
  Out << tally.Errors << (tally.Errors == 1 ? " error, " : " errors, ") << tally.Warnings
      << (tally.Warnings == 1 ? " warning" : " warnings") << '\n';
  return tally.Errors > 0 || (strict && tally.Warnings > 0) ? ExitFound : ExitOk;
}
