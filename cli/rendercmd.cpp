// render: pictures of the prompts as a caller sees them, one PNG each, the editor's page as
// a PNG, or the whole board as one web page.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ascii.h"
#include "cli/commands.h"
#include "cli/render_html.h"
#include "cli/render_png.h"
#include "cli/render_screen.h"
#include "data/safe_write.h"
#include "base/halt.h"
#include "text/giventext.h"
#include "text/output.h"

EditorScreenDrawer EditorScreen = nullptr;

namespace {

constexpr CommandOption Options[] = {
    {"from", required_argument, 'f', "read STRINGS, a file in STRINGS.DAT format", "STRINGS", ArgKind::File},
    {"output", required_argument, 'o', "pictures into DIR (made if missing); the page into FILE", "DIR|FILE",
     ArgKind::File, nullptr, 'o'},
    {"html", no_argument, 'H', "one web page, to FILE or standard output"},
    {"screen", optional_argument, 's', "the editor's page PAGE (1 to 5; 1) at 80x25", "PAGE"},
};

// The editor's pages of 18 items (the commands know nothing of the editor; a test holds
// this to the editor's own count).
constexpr int ItemsPerPage = 18;
constexpr int PageCount = (RequiredItems + ItemsPerPage - 1) / ItemsPerPage;

// The picture's file name: the item number in two digits, then its name lowered, every run
// of other characters one "-" ("01-press-enter-to-go-on.png").
std::string PictureName(int item, std::string_view name) {
  std::string out = (item < 10 ? "0" : "") + std::to_string(item);
  bool dash = true;  // a "-" stands between the number and the name
  for (char c : name) {
    const char lower = AsciiLower(c);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      if (dash) out += '-';
      out += lower;
      dash = false;
    } else {
      dash = true;
    }
  }
  return out + ".png";
}

// The directory the pictures go into, made when it is missing (one level, as mkdir makes it).
bool ReadyDirectory(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  if (::stat(dir.c_str(), &st) == 0) {
    Complain(dir, "not a directory");
    return false;
  }
  if (::mkdir(dir.c_str(), 0777) != 0) {
    Complain(dir, std::strerror(errno));
    return false;
  }
  return true;
}

bool WritePicture(const std::string& path, const CellGrid& grid) {
  std::string png, error;
  if (!GridPng(grid, png, error)) {
    Complain(path, "the picture cannot be made: " + error);
    return false;
  }
  if (const int err = SafeWriteFile(path, png)) {
    Complain(path, std::strerror(err));
    return false;
  }
  return true;
}

std::string CurrentDirectory() {
  std::string dir(4096, '\0');
  if (!::getcwd(dir.data(), dir.size())) return ".";
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

// A path as the page names it: relative ones from the board's directory.
std::string Absolute(const std::string& dir, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : dir + "/" + path;
}

// The board's files as the editor is to meet them for --screen.
bool ScreenFiles(const std::string& from, ScreenBoard& board) {
  std::string error;
  if (!ReadWholeFile(DefinitionsFileName, DefinitionsSizeLimit, board.Definitions, error)) {
    Complain(DefinitionsFileName, error);
    return false;
  }
  struct stat st {};
  board.HasStrings = from != StringsFileName || ::stat(from.c_str(), &st) == 0;
  if (board.HasStrings && !ReadWholeFile(from, DefinitionsSizeLimit, board.Strings, error)) {
    Complain(from, error);
    return false;
  }
  return true;
}

}  // namespace

constinit const CommandSpec RenderSpec = {"render", "[ITEM...]", ArgKind::Item,
                                          "the prompts as PNG pictures, or as one web page",
                                          Options, RenderCommand};

int RenderCommand(int argc, char** argv) {
  std::string from = StringsFileName, output;
  bool html = false, screen = false, haveOutput = false;
  int page = 1;
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, RenderSpec.Options, args, [&](int id, const char* arg) {
    switch (id) {
      case 'f': from = arg; break;
      case 'o': output = arg, haveOutput = true; break;
      case 'H': html = true; break;
      default: {
        screen = true;
        const std::string p = arg ? arg : "1";
        if (p.size() != 1 || p[0] < '1' || p[0] > '0' + PageCount)
          return "--screen: no page " + QuoteName(p) + " (the pages are 1 to " + std::to_string(PageCount) + ")";
        page = p[0] - '0';
      }
    }
    return std::string();
  });
  if (rc >= 0) return rc;
  if (html && screen) return UsageError("render: --html and --screen make different files: one at a time");
  if (screen && !args.empty()) {
    // The page is given as --screen=PAGE: "--screen 3" is the easy slip.
    const std::string& a = args[0];
    const bool page = args.size() == 1 && a.size() == 1 && a[0] >= '1' && a[0] <= '0' + PageCount;
    return UsageError("render: --screen shows a page, not items" +
                      (page ? " (page " + a + " is --screen=" + a + ")" : std::string()));
  }
  if (haveOutput && output.empty()) return UsageError("render: -o needs a name");
  std::vector<int> items;
  for (const std::string& arg : args)
    if (!AddItems(arg, items)) return UsageError("render: no item " + QuoteName(arg) + " (" + ItemRangeText() + ")");
  if (items.empty())
    for (int i = 1; i <= RequiredItems; ++i) items.push_back(i);

  DefsFile defs;
  StringsImage image;
  int exitCode = ExitOk;
  if (!LoadBoard(from, defs, image, exitCode)) return exitCode;

  if (html) {
    const std::string dir = CurrentDirectory();
    std::vector<PageItem> pageItems;
    for (int item : items)
      pageItems.push_back({item, NameOf(defs, item), std::string(defs.Items[static_cast<size_t>(item) - 1].Help),
                           std::string(image.Record.Prompts[SlotOfItem(item)].View())});
    const std::string text = BoardPage(
        pageItems, {QuoteName(dir), QuoteName(Absolute(dir, from)), image.Read.Missing,
                    QuoteName(Absolute(dir, DefinitionsFileName))});
    if (!haveOutput || output == "-") {
      Out << text;
      return ExitOk;
    }
    if (const int err = SafeWriteFile(output, text)) {
      Complain(output, std::strerror(err));
      return ExitFileError;
    }
    return ExitOk;
  }

  const std::string dir = haveOutput ? output : ".";
  if (screen) {
    if (!EditorScreen) {
      Complain("render: --screen needs the editor, which this program was built without");
      return ExitUsage;
    }
    ScreenBoard board;
    if (!ScreenFiles(from, board)) return ExitFileError;
    CellGrid grid;
    std::string error;
    if (!EditorScreen(page, board, grid, exitCode, error)) {
      Complain("render: --screen: " + error);
      return exitCode;
    }
    if (!ReadyDirectory(dir)) return ExitFileError;
    return WritePicture(dir + "/screen-" + std::to_string(page) + ".png", grid) ? ExitOk : ExitFileError;
  }
  if (!ReadyDirectory(dir)) return ExitFileError;
  for (int item : items) {
    const std::string path = dir + "/" + PictureName(item, NameOf(defs, item));
    if (!WritePicture(path, PromptGrid(image.Record.Prompts[SlotOfItem(item)].View()))) return ExitFileError;
  }
  return ExitOk;
}
