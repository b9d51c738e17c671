// STRINGS.DAT's record: the one record of the session, the defaults as slots hold them,
// and the version check with its refusal.
#include "data/strings_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/real6.h"
#include "base/exit_codes.h"

StringsRecord* Strings = nullptr;

void AllocStringsRecord() {
  if (Strings) return;
  // Out of memory, std::bad_alloc reaches the program's entry, which says so and ends
  // with HeapOverflowExit.
  Strings = new StringsRecord{};
}

std::string_view DefaultSlotText(int slot) {
  const std::string_view text = DefaultPrompt(slot);
  return text.substr(0, std::min(text.size(), sizeof(PromptSlot::Chars)));
}

void FillDefaultStrings(StringsRecord& record) {
  std::memcpy(record.Version, CurrentVersion, sizeof CurrentVersion);
  for (int k = 0; k < PromptCount; ++k) record.Prompts[k].Assign(DefaultPrompt(k));
}

bool IsCurrentVersion(const StringsRecord& record) {
  return Real6ToDouble(record.Version) == Real6ToDouble(CurrentVersion);
}

bool IsNotAStringsFile(const StringsRecord& record, int64_t size) {
  if (size < static_cast<int64_t>(sizeof record.Version) || size == static_cast<int64_t>(sizeof record)) return false;
  const double version = Real6ToDouble(record.Version);
  return !(version >= 0.1 && version < 100);
}

std::string OtherVersionMessage(const StringsRecord& record) {
  return std::string("The STRINGS.DAT file is not compatible with the current version of\n") +
         "VELMORAN.  The configuration file is from version " + RealToSci17(record.Version) + " and\n" +
         "the current version of VELMORAN is " + RealToSci17(CurrentVersion) + ".  Please delete\n" +
         "your STRINGS.DAT and run your configuration program.";
}
