// The session's open of STRINGS.DAT and the commands' read-only way on any bytes.
// Oracles: both refuse another version (ExitVersion) alike, or give the file's first
// 6486 bytes, zero-filled; opening writes nothing; no slot shows more than 80
// characters; the save after it writes 6486 bytes, byte-identical to a 6486-byte input.
#include <cstring>

#include "data/strings_reader.h"
#include "data/strings_store.h"
#include "base/halt.h"
#include "fuzz/data_fuzz_support.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDir here;
  FreshScreen();
  AllocStringsRecord();
  PutFile("STRINGS.DAT", data, size);
  std::string record(reinterpret_cast<const char*>(data), std::min<size_t>(size, 6486));
  record.resize(6486, '\0');
  bool rightVersion = std::memcmp(record.data(), CurrentVersion, 6) == 0;

  StringsRecord looked;
  const StringsOutcome look = ReadBoardStrings(looked);
  const StringsOutcome opened = OpenSessionStrings(true);
  FUZZ_CHECK(GetFile("STRINGS.DAT") == std::string(reinterpret_cast<const char*>(data), size));
  FUZZ_CHECK(opened.Exit == (rightVersion ? ExitOk : ExitVersion));
  FUZZ_CHECK(look.Exit == opened.Exit && look.Message == opened.Message);
  FUZZ_CHECK(static_cast<size_t>(look.Size) == size && look.WriteError == 0);
  FUZZ_CHECK(std::memcmp(&looked, Strings, 6486) == 0);
  if (!opened.Ok()) return 0;
  FUZZ_CHECK(std::memcmp(Strings, record.data(), 6486) == 0);
  for (int k = 0; k < PromptCount; ++k) {
    FUZZ_CHECK(Strings->Prompts[k].Length() <= 80);
    FUZZ_CHECK(Strings->Prompts[k].View().size() <= 80);
  }
  FUZZ_CHECK(SaveStrings());
  std::string saved = GetFile("STRINGS.DAT");
  FUZZ_CHECK(saved.size() == 6486);
  FUZZ_CHECK(saved == record);
  return 0;
}
