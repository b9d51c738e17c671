// render: the pictures read back by an independent reader (Pillow) and checked pixel by
// pixel against the cells the preview gives; the editor's page against the editor's own
// cells; the web page in a real browser; the errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "cli/font.h"
#include "cli/render.h"
#include "cli/render_html.h"
#include "data/itemdefs.h"
#include "data/pipetext.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "editor/typedchecks.h"
#include "input/keyboard.h"
#include "screen/windows.h"
#include "screen/engine.h"
#include "tests/cli/board_support.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/halt_catch.h"
#include "tests/support/keyscript.h"

namespace {

const std::string Python = "/usr/bin/python3";

// The 16 colours by the names the colour picker gives them.
struct NamedColour {
  const char* Name;
  uint32_t Rgb;
};
constexpr NamedColour Colours[16] = {
    {"Black", 0x000000},  {"Blue", 0x0000AA},   {"Green", 0x00AA00},   {"Cyan", 0x00AAAA},
    {"Red", 0xAA0000},    {"Magenta", 0xAA00AA}, {"Brown", 0xAA5500},   {"White", 0xAAAAAA},
    {"Gray", 0x555555},   {"BLUE*", 0x5555FF},  {"GREEN*", 0x55FF55},  {"CYAN*", 0x55FFFF},
    {"RED*", 0xFF5555},   {"MAGENTA*", 0xFF55FF}, {"Yellow", 0xFFFF55}, {"WHITE*", 0xFFFFFF},
};

bool ReaderAvailable() { return RunProgram(Python, {"-c", "import PIL.Image, PIL.PcfFontFile"}).Code == 0; }

RunResult Reader(const std::vector<std::string>& args, const std::string* input = nullptr) {
  std::vector<std::string> all = {VLM_RENDER_READER};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(Python, all, {.Input = input, .DeadlineSeconds = 60});
}

// A decoded picture: width, height and the RGB of each pixel.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
std::vector<Picture> Decode(const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"png"};
  args.insert(args.end(), paths.begin(), paths.end());
  const RunResult r = Reader(args);
  EXPECT_EQ(r.Code, 0) << r.Err;
  std::vector<Picture> pictures;
  std::istringstream in(r.Out);
  Picture p;
  while (in >> p.Width >> p.Height) {
    p.Pixels.clear();
    for (int y = 0; y < p.Height; ++y) {
      std::string row;
      in >> row;
      for (size_t i = 0; i + 6 <= row.size(); i += 6) p.Pixels.push_back(std::stoul(row.substr(i, 6), nullptr, 16));
    }
    pictures.push_back(p);
  }
  return pictures;
}

// Checks every pixel of the picture against the cells, columns to a row: the cell's
// foreground where its glyph has ink, its background elsewhere. Answers the first
// difference, empty when none.
std::string CompareCells(const Picture& p, const std::vector<PipeCell>& cells, int columns) {
  const int rows = static_cast<int>(cells.size()) / columns;
  if (p.Width != columns * 8 || p.Height != rows * 16)
    return "size " + std::to_string(p.Width) + "x" + std::to_string(p.Height);
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      const PipeCell& c = cells[static_cast<size_t>(y / 16 * columns + x / 8)];
      const bool ink = (Cp437Glyphs[c.Char][y % 16] >> (7 - x % 8)) & 1;
      const uint32_t want = Colours[ink ? c.Attr & 15 : (c.Attr >> 4) & 7].Rgb;
      if (p.Pixels[static_cast<size_t>(y * p.Width + x)] != want)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " of code " + std::to_string(c.Char);
    }
  return "";
}

// A board whose first 16 prompts hold every colour pair, each with three codes of a run
// through every byte but "|" (which stands last in prompt 17, where it begins no code);
// 17 also holds a NUL and codes that are no colour, the rest are empty.
std::map<int, std::string> CoveringPrompts() {
  std::map<int, std::string> prompts;
  int next = 1;
  for (int pair = 0; pair < 128; ++pair) {
    const int fg = pair % 16, bg = pair / 16;
    std::string& p = prompts[pair / 8 + 1];
    p += "|B" + std::to_string(bg) + "|" + (fg < 10 ? "0" : "") + std::to_string(fg);
    for (int k = 0; k < 3; ++k) {
      if (next == '|') ++next;
      p += static_cast<char>(next);
      next = next == 255 ? 1 : next + 1;
    }
  }
  prompts[17] = std::string("a\0|b4|16|B8|zz|", 15);
  return prompts;
}

std::string StringsOfItems(const std::map<int, std::string>& prompts) {
  std::map<int, std::string> slots;
  for (const auto& [item, text] : prompts) slots[SlotOfItem(item)] = text;
  return StringsBytes(slots);
}

// The file in dir whose name starts with the item's two digits and a "-" or ".".
std::string PictureOf(const std::string& dir, int item) {
  const std::string head = (item < 10 ? "0" : "") + std::to_string(item);
  for (const std::string& name : ListDir(dir))
    if (name.compare(0, 2, head) == 0 && (name[2] == '-' || name[2] == '.')) return dir + "/" + name;
  return "";
}

TEST(RenderFont, EveryCodeDrawnAsTheInstalledFontHasIt) {
  if (!ReaderAvailable()) GTEST_SKIP() << "needs /usr/bin/python3 with Pillow (python3-pil)";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ColourName(i), Colours[i].Name) << i;
  const RunResult r = Reader({"font", VLM_FONT_CP437});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    std::string ours;
    bool ink = false;
    for (int y = 0; y < 16; ++y) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", Cp437Glyphs[code][y]);
      ours += b;
      ink = ink || Cp437Glyphs[code][y] != 0;
    }
    // The blanks have no ink, every other code has; 0 is a blank, as on the screen.
    EXPECT_EQ(ink, code != 0 && code != 32 && code != 255) << "code " << code;
    // What the face lacks (7 and 14) comes from the Unicode face; the rest is the face's.
    const std::string& theirs = lines[static_cast<size_t>(code)];
    if (code == 0) continue;
    if (theirs == "-") {
      EXPECT_TRUE(code == 7 || code == 14) << code;
    } else {
      EXPECT_EQ(ours, theirs) << code;
    }
  }
  EXPECT_NE(std::string(FontNotice).find("SIL Open Font License 1.1"), std::string::npos);
  const RunResult version = RunProgram(VLMSTR_PATH, {"--version"});
  EXPECT_NE(version.Out.find(FontNotice), std::string::npos) << version.Out;
}

TEST(RenderPng, EveryByteAndColourPairPixelByPixelAndTheSameBytesTwice) {
  if (!ReaderAvailable()) GTEST_SKIP() << "needs /usr/bin/python3 with Pillow (python3-pil)";
  Board board;
  const std::map<int, std::string> prompts = CoveringPrompts();
  board.SetStrings(StringsOfItems(prompts));
  RunResult r = board.Run({"render", "1-18", "-o", "a"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out, "");
  r = board.Run({"render", "1-18", "-o", board / "b"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(ListDir(board / "a").size(), 18u);
  EXPECT_EQ(ListDir(board / "a"), ListDir(board / "b"));
  for (const std::string& name : ListDir(board / "a"))
    EXPECT_EQ(ReadFile(board / "a/" + name), ReadFile(board / "b/" + name)) << name;

  std::vector<std::string> paths;
  for (int item = 1; item <= 18; ++item) paths.push_back(PictureOf(board / "a", item));
  const std::vector<Picture> pictures = Decode(paths);
  ASSERT_EQ(pictures.size(), 18u);
  std::set<int> codes, pairs;
  for (int item = 1; item <= 18; ++item) {
    const auto it = prompts.find(item);
    std::vector<PipeCell> cells = PipeCells(it == prompts.end() ? "" : it->second, 8, 0);
    // An empty prompt is one blank cell in the preview's colours.
    if (cells.empty()) cells.push_back(PipeCell{' ', 8});
    for (const PipeCell& c : cells) codes.insert(c.Char), pairs.insert(c.Attr);
    EXPECT_EQ(CompareCells(pictures[static_cast<size_t>(item - 1)], cells, static_cast<int>(cells.size())), "")
        << "item " << item;
  }
  // Every code that a cell can show (bell, line feed and carriage return show as their
  // look-alikes), and every pair of 16 foreground and 8 background colours.
  for (int code = 1; code < 256; ++code)
    if (code != 7 && code != 10 && code != 13) {
      EXPECT_TRUE(codes.count(code)) << code;
    }
  EXPECT_EQ(pairs.size(), 128u);
}

TEST(RenderPng, FileNamesFromTheItemNames) {
  Board board;
  std::string defs;
  const std::map<int, std::string> names = {{1, "Press Enter to go on"}, {2, "  FILE_ID.DIZ imported "},
                                            {3, "--!!--"},              {4, "a\x82" "b"},
                                            {12, "Ratio 2:1"}};
  for (int k = 1; k <= 80; ++k) {
    const auto it = names.find(k);
    defs += (it == names.end() ? "Item " + std::to_string(k) : it->second) + "\r\nHelp\r\nlstr\r\n";
  }
  WriteFile(board / "VLM-STR.DAT", defs);
  const RunResult r = board.Run({"render", "1-4", "12", "-o", "out"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(ListDir(board / "out"), (std::set<std::string>{"01-press-enter-to-go-on.png", "02-file-id-diz-imported.png",
                                                            "03.png", "04-a-b.png", "12-ratio-2-1.png"}));
}

TEST(RenderErrors, CodesAndCausesAndNothingHalfWritten) {
  struct Case {
    std::vector<std::string> Args;
    std::function<void(const Board&)> Setup;
    int Code;
    std::string Says;
  } cases[] = {
      {{"render", "81"}, nullptr, ExitUsage, "no item 81"},
      {{"render", "--screen=6"}, nullptr, ExitUsage, "no page"},
      {{"render", "--screen", "3"}, nullptr, ExitUsage, "not items (page 3 is --screen=3)"},
      {{"render", "--screen", "1-3"}, nullptr, ExitUsage, "not items\n"},
      {{"render", "--html", "--screen"}, nullptr, ExitUsage, "one at a time"},
      {{"render"}, [](const Board& b) { b.SetStrings("short"); }, ExitVersion, "STRINGS.DAT"},
      {{"render", "--from=nothere"}, nullptr, ExitFileError, "nothere"},
      {{"render", "--html"}, [](const Board& b) { WriteFile(b / "VLM-STR.DAT", "x\r\n"); }, ExitDefinitions,
       "VLM-STR.DAT"},
      {{"render", "-o", "file/sub"}, [](const Board& b) { WriteFile(b / "file", ""); }, ExitFileError, "file/sub"},
      {{"render", "1", "-o", "out"}, [](const Board& b) { WriteFile(b / "out", ""); }, ExitFileError,
       "not a directory"},
      {{"render", "--html", "-o", "no/page.html"}, nullptr, ExitFileError, "no/page.html"},
      // A directory where the picture goes: the rename is refused and no temporary file stays.
      {{"render", "1-2", "-o", "out"},
       [](const Board& b) {
         ::mkdir((b / "out").c_str(), 0755);
         ::mkdir((b / "out/01-press-enter-to-go-on.png").c_str(), 0755);
       },
       ExitFileError, "01-press-enter-to-go-on.png"},
  };
  // What a directory holds, and what its "out" holds when it is a directory.
  auto contents = [](const Board& b) {
    std::set<std::string> names = ListDir(b.Path);
    if (std::filesystem::is_directory(b / "out"))
      for (const std::string& name : ListDir(b / "out")) names.insert("out/" + name);
    return names;
  };
  for (const Case& c : cases) {
    Board b;
    if (c.Setup) c.Setup(b);
    const std::set<std::string> before = contents(b);
    const RunResult r = b.Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args.back() << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(contents(b), before) << c.Args.back();
  }
}

// The page names where its prompts come from: the board's file, or the built-in defaults
// where there is none.
TEST(RenderHtml, ThePageNamesWhereThePromptsComeFrom) {
  for (const bool withStrings : {true, false}) {
    Board board(withStrings);
    const RunResult r = board.Run({"render", "--html"});
    ASSERT_EQ(r.Code, ExitOk) << r.Err;
    const std::string strings = board.Path + "/STRINGS.DAT";
    EXPECT_NE(r.Out.find(withStrings ? "The prompts from " + strings + ","
                                     : "The built-in default prompts (there is no " + strings + "),"),
              std::string::npos)
        << r.Out.substr(0, 2000);
    EXPECT_NE(r.Out.find("the names and help lines from " + board.Path + "/VLM-STR.DAT."), std::string::npos);
  }
}

TEST(RenderPng, APictureReplacedWhole) {
  Board board;
  ASSERT_EQ(board.Run({"render", "1", "-o", "out"}).Code, ExitOk);
  const std::string path = board / "out/01-press-enter-to-go-on.png";
  const std::string first = ReadFile(path);
  ASSERT_EQ(first.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  board.SetStrings(WithSlot(DefaultStrings(), SlotOfItem(1), "|14Go on"));
  struct stat old {};
  ASSERT_EQ(::stat(path.c_str(), &old), 0);
  ASSERT_EQ(board.Run({"render", "1", "-o", "out"}).Code, ExitOk);
  struct stat now {};
  ASSERT_EQ(::stat(path.c_str(), &now), 0);
  // A new file renamed into place, not the old one rewritten; nothing else left beside it.
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_NE(ReadFile(path), first);
  EXPECT_EQ(ListDir(board / "out"), std::set<std::string>{"01-press-enter-to-go-on.png"});
  // The mode a plain create gives.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(now.st_mode & 0777, 0666u & ~mask);
}

}  // namespace

namespace {

using editortest::EndEditorRun;

TEST(RenderScreen, TheEditorsOwnCellsOfEachPage) {
  if (!ReaderAvailable()) GTEST_SKIP() << "needs /usr/bin/python3 with Pillow (python3-pil)";
  Board board;
  board.SetStrings(StringsOfItems(CoveringPrompts()));
  const std::string strings = board.Strings();
  // The last page is the editor's last, and --screen=6 is refused (RenderErrors).
  EXPECT_EQ(PageOf(RequiredItems), 5);
  for (int page : {1, 3, 5}) {
    const RunResult r = board.Run({"render", "--screen=" + std::to_string(page), "-o", "out"});
    ASSERT_EQ(r.Code, ExitOk) << r.Err;
    const std::vector<Picture> pictures = Decode({board / "out/screen-" + std::to_string(page) + ".png"});
    ASSERT_EQ(pictures.size(), 1u);
    // The board's own files are read, never written: no lock file, no backup, no change.
    EXPECT_EQ(board.Strings(), strings);
    EXPECT_EQ(ListDir(board.Path), (std::set<std::string>{"STRINGS.DAT", "VLM-STR.DAT", "out"}));
    // The editor itself, headless on the same board, until it waits for a key.
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(board.Path.c_str()), 0);
    CatchHalt();
    ClearKeys();
    for (int p = 1; p < page; ++p) PushScript("{PgDn}");
    int code = -1;
    try {
      RunEditor();
    } catch (const HaltCalled& h) {
      code = h.Code;
    }
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(code, KeysExhaustedExit);
    std::vector<PipeCell> cells;
    for (int row = 0; row < ScreenRows; ++row)
      for (int column = 0; column < ScreenColumns; ++column)
        cells.push_back({CellChar(column, row), CellAttr(column, row)});
    EndEditorRun();
    EXPECT_EQ(CompareCells(pictures[0], cells, ScreenColumns), "") << "page " << page;
    ::unlink((board / "STRINGS.LCK").c_str());  // the lock of the editor run here
  }
}

bool Installed(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// Runs Chromium headless on the page with a fresh profile: the extra arguments say what it writes.
RunResult Chromium(const std::string& profile, std::vector<std::string> args, const std::string& page) {
  std::vector<std::string> all = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                  "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1"};
  if (::geteuid() == 0) all.push_back("--no-sandbox");
  all.insert(all.end(), args.begin(), args.end());
  all.push_back("file://" + page);
  return RunProgram("/usr/bin/chromium", all, {.DeadlineSeconds = 90});
}

// The colour's channels, each between those of a and b (within tol).
bool Between(uint32_t c, uint32_t a, uint32_t b, int tol) {
  for (int shift : {16, 8, 0}) {
    const int v = (c >> shift) & 255, x = (a >> shift) & 255, y = (b >> shift) & 255;
    if (v < std::min(x, y) - tol || v > std::max(x, y) + tol) return false;
  }
  return true;
}
// How far c stands from a toward b, 0 to 1, on the channel where they differ most.
double Toward(uint32_t c, uint32_t a, uint32_t b) {
  int best = 0;
  double at = 0;
  for (int shift : {16, 8, 0}) {
    const int v = (c >> shift) & 255, x = (a >> shift) & 255, y = (b >> shift) & 255;
    if (std::abs(y - x) > best) best = std::abs(y - x), at = double(v - x) / (y - x);
  }
  return at;
}

TEST(RenderHtml, TheBrowsersTextAndPixelsAreThePromptsCells) {
  if (!ReaderAvailable()) GTEST_SKIP() << "needs /usr/bin/python3 with Pillow (python3-pil)";
  if (!Installed("/usr/bin/chromium") || !Installed("/usr/bin/tidy")) GTEST_SKIP() << "needs chromium and tidy";
  Board board;
  const std::map<int, std::string> prompts = CoveringPrompts();
  board.SetStrings(StringsOfItems(prompts));
  RunResult r = board.Run({"render", "--html", "-o", "page.html"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  const std::string page = ReadFile(board / "page.html");
  EXPECT_EQ(board.Run({"render", "--html"}).Out, page);
  // Self-contained, and it names the board and where its definitions come from.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find(board.Path + "/VLM-STR.DAT"), std::string::npos);
  EXPECT_NE(page.find(board.Path + "/STRINGS.DAT"), std::string::npos);
  r = RunProgram("/usr/bin/tidy", {"-errors", "-q", board / "page.html"});
  EXPECT_LT(r.Code, 2) << r.Err;
  EXPECT_EQ(r.Err.find("Error"), std::string::npos) << r.Err;

  // The DOM's text of each prompt is its cells' glyphs.
  ScratchDir profile;
  r = Chromium(profile.Path, {"--dump-dom"}, board / "page.html");
  ASSERT_EQ(r.Code, 0) << r.Err;
  WriteFile(board / "dom.html", r.Out);
  r = Reader({"dom", board / "dom.html"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  std::map<int, std::string> texts;
  for (const std::string& line : Lines(r.Out)) texts[std::stoi(line)] = line.substr(line.find('\t') + 1);
  ASSERT_EQ(texts.size(), 80u);
  std::string boxes;
  std::vector<PipeCell> all;
  for (int item = 1; item <= 80; ++item) {
    const auto it = prompts.find(item);
    std::vector<PipeCell> cells = PipeCells(it == prompts.end() ? "" : it->second, 8, 0);
    if (cells.empty()) cells.push_back(PipeCell{' ', 8});
    std::string glyphs;
    for (const PipeCell& c : cells) glyphs += static_cast<char>(c.Char);
    // The reader writes JSON with \u escapes: compare through Python's own encoding.
    const std::string want = GlyphText(glyphs);
    const RunResult j = RunProgram(Python, {"-c", "import json,sys; print(json.dumps(sys.stdin.read()))"},
                                   {.Input = &want});
    EXPECT_EQ(texts[item] + "\n", j.Out) << "item " << item;
    for (size_t c = 0; c < cells.size(); ++c) {
      // The cell's box within its outer columns, where a neighbour's joining stroke (a
      // box-drawing glyph reaches a hair past its cell, to meet the next) may show.
      boxes += std::to_string(PageMargin + static_cast<int>(c) * CellWidth + 1) + " " +
               std::to_string(ItemsTop + (item - 1) * ItemHeight + PromptTop) + " " +
               std::to_string(CellWidth - 2) + " " + std::to_string(LineHeight) + "\n";
      all.push_back(cells[c]);
    }
  }

  // The screenshot: each cell's box holds its background and its foreground, and what
  // lies between them (the glyphs' smoothed edges), nothing else; a glyph with ink shows.
  r = Chromium(profile.Path,
               {"--screenshot=" + board / "shot.png",
                "--window-size=900," + std::to_string(ItemsTop + 80 * ItemHeight + 40)},
               board / "page.html");
  ASSERT_EQ(r.Code, 0) << r.Err;
  r = Reader({"boxes", board / "shot.png"}, &boxes);
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> found = Lines(r.Out);
  ASSERT_EQ(found.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const uint32_t fg = Colours[all[i].Attr & 15].Rgb, bg = Colours[(all[i].Attr >> 4) & 7].Rgb;
    std::istringstream in(found[i]);
    std::string hex;
    double inked = 0;
    while (in >> hex) {
      const uint32_t c = std::stoul(hex, nullptr, 16);
      EXPECT_TRUE(Between(c, bg, fg, 8)) << "cell " << i << " code " << int(all[i].Char) << ": " << hex;
      if (fg != bg) inked = std::max(inked, Toward(c, bg, fg));
    }
    const bool ink = all[i].Char != 0 && all[i].Char != ' ' && all[i].Char != 255;
    if (ink && fg != bg) {
      EXPECT_GT(inked, 0.5) << "cell " << i << " code " << int(all[i].Char);
    }
  }
}

// A list of texts as JSON writes it, UTF-8 as it stands.
std::string JsonList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (const std::string& t : texts) {
    out += out.size() > 1 ? ", \"" : "\"";
    for (char c : t) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

// A screen reader is given each prompt as the browser's accessibility tree holds it: its
// runs of one colour, each one text, never one node a letter (read letter by letter); and
// the browser's find takes a prompt's whole text, across its colours, to its item.
TEST(RenderHtml, AScreenReaderAndTheBrowsersFindTakeEachPromptWhole) {
  if (!Installed("/usr/bin/chromium")) GTEST_SKIP() << "needs chromium";
  Board board;
  std::map<int, std::string> prompts = CoveringPrompts();
  prompts[18] = "|B1|14Yellow on blue|B4|15 white on red|B7|00black|CRon grey";
  prompts[19] = "|07Press |15ENTER|07 to continue|**";
  board.SetStrings(StringsOfItems(prompts));
  ASSERT_EQ(board.Run({"render", "--html", "-o", "page.html"}).Code, ExitOk);
  std::vector<std::string> args = {"browse", board / "page.html"};
  for (int item = 1; item <= 19; ++item) args.push_back(std::to_string(item));
  const RunResult r = Reader(args);
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 19u) << r.Out;
  for (int item = 1; item <= 19; ++item) {
    std::vector<std::string> runs;
    int colour = -1;
    for (const PipeCell& c : PipeCells(prompts[item], 8, 0)) {
      if ((c.Attr & 15) != colour) runs.emplace_back(), colour = c.Attr & 15;
      runs.back() += GlyphText(std::string(1, static_cast<char>(c.Char)));
    }
    const std::string& line = lines[static_cast<size_t>(item - 1)];
    const size_t tab = line.find('\t'), tab2 = line.rfind('\t');
    EXPECT_EQ(line.substr(0, tab), std::to_string(item));
    EXPECT_EQ(line.substr(tab + 1, tab2 - tab - 1), JsonList(runs)) << "item " << item;
    EXPECT_EQ(line.substr(tab2 + 1), "item-" + std::to_string(item)) << "item " << item;
  }
}

}  // namespace

namespace {

// The README's pictures are what the program draws now, from the command it gives.
TEST(RenderReadme, ThePicturesInTheTreeAreDrawnAgain) {
  if (!ReaderAvailable()) GTEST_SKIP() << "needs /usr/bin/python3 with Pillow (python3-pil)";
  ScratchDir out;
  const std::string samples = VLM_SAMPLES_DIR, doc = samples + "/../doc";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-C", samples, "render", "1", "-o", out.Path},
        std::vector<std::string>{"-C", samples, "render", "--screen", "-o", out.Path}}) {
    const RunResult r = RunProgram(VLMSTR_PATH, args);
    ASSERT_EQ(r.Code, ExitOk) << r.Err;
  }
  for (const char* name : {"01-press-enter-to-go-on.png", "screen-1.png"}) {
    const std::vector<Picture> pictures = Decode({doc + "/" + name, out / name});
    ASSERT_EQ(pictures.size(), 2u) << name;
    EXPECT_EQ(pictures[0].Width, pictures[1].Width) << name;
    EXPECT_EQ(pictures[0].Pixels, pictures[1].Pixels)
        << name << ": run the commands in README.md's Pictures of prompts";
  }
  EXPECT_EQ(ListDir(samples), std::set<std::string>{"VLM-STR.DAT"});
}

// The README's loop that pairs each picture with its PO entry, run as it stands: every
// picture gets the msgctxt of its item.
TEST(RenderReadme, TheLoopPairsEachPictureWithItsEntry) {
  const std::string readme = ReadFile(std::string(VLM_SAMPLES_DIR) + "/../README.md");
  const size_t start = readme.find("    vlmstr render -o shots\n"), end = readme.find("    done\n", start);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string loop = readme.substr(start, end + 9 - start);
  Board board;
  ASSERT_EQ(board.Run({"export", "--po", "de.po"}).Code, ExitOk);
  const std::string bin = std::filesystem::path(VLMSTR_PATH).parent_path().string();
  const RunResult r = RunProgram("/bin/sh", {"-c", loop},
                                 {.Cwd = board.Path, .Env = {"PATH=" + bin + ":" + std::getenv("PATH")}});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 80u) << r.Out;
  for (int item = 1; item <= 80; ++item) {
    const std::string& line = lines[static_cast<size_t>(item - 1)];
    const std::string n = std::to_string(item);
    EXPECT_EQ(line.substr(0, line.find('\t')), PictureOf(board / "shots", item).substr(board.Path.size() + 1));
    EXPECT_EQ(line.substr(line.find('\t') + 1), "msgctxt \"" + n + "\"") << line;
  }
}

}  // namespace
