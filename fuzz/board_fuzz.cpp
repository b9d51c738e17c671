// The editor and the commands on the same board must agree. The input is a flags byte
// (bit 0: no STRINGS.DAT, bit 1: no VLM-STR.DAT, bit 2: a directory in VLM-STR.DAT's
// place, bit 3: one in STRINGS.DAT's), the length of VLM-STR.DAT in two bytes (low
// first), its bytes, and STRINGS.DAT: the rest. Oracles:
//  - check runs first and its verdict is the editor's start-up outcome, run headless
//    after it: the editor stops on VLM-STR.DAT exactly when check's first refusing
//    error is about that file, and then on the same thing (the item of an invalid type,
//    the same count, a file that cannot be read); it stops on STRINGS.DAT (ExitVersion,
//    ExitNoStrings) exactly when check's first refusing error is that one; it starts
//    exactly when check names nothing the editor refuses;
//  - on every board the editor opens, export then import leaves STRINGS.DAT's bytes as
//    they were, and import finds nothing to change.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "text/output.h"
#include "data/itemdefs.h"
#include "data/strings_file.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "fuzz/cli_fuzz_support.h"
#include "fuzz/data_fuzz_support.h"
#include "fuzz/fuzz_check.h"
#include "base/halt.h"
#include "screen/windows.h"
#include "tests/support/halt_catch.h"

namespace {

// What check said first that the editor refuses at start-up.
struct CheckVerdict {
  bool Refused;       // check names something the editor refuses
  std::string Place;  // where: "VLM-STR.DAT", "VLM-STR.DAT:LINE" or "STRINGS.DAT"
  std::string What;   // what, after "error: "
};

CheckVerdict RunCheck() {
  char name[] = "check";
  char* argv[] = {name, nullptr};
  const int code = CheckCommand(1, argv);
  FUZZ_CHECK(TakeCaptured(Err).empty());
  const std::vector<std::string> report = SplitOutputLines(TakeCaptured(Out));
  FUZZ_CHECK(!report.empty());
  CheckVerdict verdict{};
  bool anyError = false;
  for (const std::string& line : report) {
    const size_t at = line.find(": error: ");
    if (at == std::string::npos) continue;
    anyError = true;
    const std::string place = line.substr(0, at), what = line.substr(at + 9);
    verdict = {true, place, what};
    break;
  }
  FUZZ_CHECK(code == (anyError ? ExitFound : ExitOk));
  return verdict;
}

// The start-up's screen as text, row after row.
std::string ScreenText() {
  std::string text;
  for (int r = 0; r < 25; ++r) text += ScreenRowText(r) + "\n";
  return text;
}

// The number after text in the screen, -1 when text is not there.
long NumberAfter(const std::string& screen, const std::string& text) {
  const size_t at = screen.find(text);
  if (at == std::string::npos) return -1;
  long n = 0;
  for (size_t i = at + text.size(); i < screen.size() && screen[i] >= '0' && screen[i] <= '9'; ++i)
    n = n * 10 + (screen[i] - '0');
  return n;
}

// The line of check's place ("VLM-STR.DAT:LINE[:COLUMN]"), 0 when it has none.
long PlaceLine(const std::string& place) {
  const size_t colon = place.find(':');
  return colon == std::string::npos ? 0 : std::stol(place.substr(colon + 1));
}

// The editor's start-up, headless; its exit code, -1 when it reached the first page.
int RunStartUp() {
  CatchHalt();
  int code = -1;
  try {
    StartEditor();
  } catch (const HaltCalled& h) {
    code = h.Code;
  }
  // Its windows closed again, the last opened first.
  for (Window* w : {&Editor.StatusWindow, &Editor.MainWindow})
    if (w->Handle != 0 && WindowStack.Depth > 0) {
      SelectWindow(*w);
      CloseWindow();
    }
  ResetPageView();
  return code;
}

void CheckAgreement(const CheckVerdict& check, int code, const std::string& screen) {
  const bool defs = check.Refused && check.Place.rfind(DefinitionsFileName, 0) == 0;
  FUZZ_CHECK((code == ExitDefinitions) == defs);
  if (defs) {
    const long record = NumberAfter(screen, "Record ");
    if (screen.find("Invalid type: ") != std::string::npos) {
      // The item the editor stopped at is the one check names first.
      const long line = PlaceLine(check.Place);
      FUZZ_CHECK(record >= 1 && line >= 3 * record - 2 && line <= 3 * record);
      FUZZ_CHECK(check.What.rfind("the lines end with LF alone", 0) == 0 ||
                 check.What.find("item " + std::to_string(record)) != std::string::npos);
    } else if (screen.find("Error in number of items of VLM-STR.DAT") != std::string::npos) {
      const long count = NumberAfter(screen, "Actual  : ");
      FUZZ_CHECK(check.Place == DefinitionsFileName);
      FUZZ_CHECK(check.What.rfind(std::to_string(count) + (count == 1 ? " item;" : " items;"), 0) == 0);
    } else {
      FUZZ_CHECK(screen.find("Record 0: File VLM-STR.DAT not found*") != std::string::npos);
      FUZZ_CHECK(check.Place == DefinitionsFileName && check.What.rfind("cannot be read: ", 0) == 0);
    }
    return;
  }
  if (!check.Refused) {
    FUZZ_CHECK(code == -1);
    return;
  }
  // STRINGS.DAT: another version (or some other file, which the editor reads as one), or
  // one that cannot be opened for reading and writing.
  FUZZ_CHECK(check.Place == StringsFileName);
  const bool version = check.What.rfind("version ", 0) == 0 || check.What.rfind("not a STRINGS.DAT ", 0) == 0;
  FUZZ_CHECK(code == (version ? ExitVersion : ExitNoStrings));
}

void CheckRoundTrip() {
  const std::string before = GetFile(StringsFileName);
  char exportName[] = "export", file[] = "prompts.txt", importName[] = "import";
  char* exportArgv[] = {exportName, file, nullptr};
  FUZZ_CHECK(ExportCommand(2, exportArgv) == ExitOk);
  char* importArgv[] = {importName, file, nullptr};
  const int code = ImportCommand(2, importArgv);
  const std::string errors = TakeCaptured(Err);
  if (code != ExitOk) std::fprintf(stderr, "%s", errors.c_str());
  FUZZ_CHECK(code == ExitOk && errors.empty());
  FUZZ_CHECK(TakeCaptured(Out) == "STRINGS.DAT: no prompt changed (80 listed)\n");
  FUZZ_CHECK(GetFile(StringsFileName) == before);
}

// Everything the run before left here goes.
void ClearHere() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) std::filesystem::remove_all(entry.path(), ec);
}

void Place(const char* name, bool absent, bool directory, std::string_view bytes) {
  if (absent) return;
  if (directory) {
    FUZZ_CHECK(::mkdir(name, 0755) == 0);
    return;
  }
  PutFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CaptureStream(Out, "board-output");
  CaptureStream(Err, "board-errors");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [flags, defsFile, stringsFile] = SplitBoardInput(data, size);

  InScratchDir here;
  ClearHere();
  Place(DefinitionsFileName, flags & 2, flags & 4, defsFile);
  Place(StringsFileName, flags & 1, flags & 8, stringsFile);

  const CheckVerdict check = RunCheck();
  const int code = RunStartUp();
  CheckAgreement(check, code, ScreenText());
  if (code == -1) CheckRoundTrip();
  return 0;
}
