// STRINGS.DAT at the console: creating it with the defaults, loading it with the
// version check; the refusals written and the process ended with their codes.
#include "data/strings_file.h"

#include <cstring>
#include <new>
#include <string>

#include "data/strings_store.h"
#include "screen/console.h"
#include "screen/halt.h"

StringsRecord* Strings = nullptr;

void AllocStringsRecord() {
  if (Strings) return;
  Strings = new (std::nothrow) StringsRecord{};
  if (!Strings) Halt(HeapOverflowExit);
}

namespace {

// A message of one or more lines ('\n' between them), each ended with a line end.
void WriteLines(const std::string& message) {
  for (size_t at = 0; at <= message.size();) {
    size_t nl = message.find('\n', at);
    if (nl == std::string::npos) nl = message.size();
    Con << std::string_view(message).substr(at, nl - at) << LineEnd;
    at = nl + 1;
  }
}

}  // namespace

void FillDefaultStrings(StringsRecord& record) {
  std::memcpy(record.Version, CurrentVersion, sizeof CurrentVersion);
  for (int k = 0; k < PromptCount; ++k) record.Prompts[k].Assign(DefaultPrompt(k));
}

void WriteDefaultStrings() {
  FillDefaultStrings(*Strings);
  // A file that could not be written shows up in LoadStrings.
  SaveStrings();
}

void EnsureStringsFile() {
  std::string message;
  if (CreateStringsIfMissing(message)) return;
  // A link of another user is refused here, before anything is created; any other
  // file that cannot be opened is refused by LoadStrings.
  if (LastStringsExit != ExitUnsafeLink) return;
  WriteLines(message);
  Halt(LastStringsExit);
}

namespace {

void LoadWith(bool (*read)(StringsRecord&, std::string&)) {
  AllocStringsRecord();
  std::string message;
  if (read(*Strings, message)) return;
  WriteLines(message);
  Halt(LastStringsExit);
}

}  // namespace

void LoadStrings() { LoadWith(ReadStringsRecord); }

void LoadEnsuredStrings() { LoadWith(ReadOpenedStrings); }
