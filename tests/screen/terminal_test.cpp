// The terminal layer's frames, rendered into memory: what present sends for a change.
#include "screen/terminal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "screen/engine.h"
#include "screen/terminal_internal.h"
#include "tests/support/cells.h"
#include "tests/support/scratch.h"
#include "tests/support/table_case.h"
#include "tests/support/terminfo.h"

namespace {

// Draws cells with Put, takes the next frame as a string from TermPresentTo and compares its exact
// bytes, then checks what QueryTerminal puts into Term from terminfo entries. Everything goes
// through the global Term and the process environment, so order matters: a frame case sets the
// rendering first, presents a known screen whose bytes are dropped, and only then draws the
// changes it measures. The entry tests compile entries into a scratch directory, point the
// environment at them and let LookupEnv put things back. Columns and rows in a Change count from
// 0, while the expected escape sequences count from 1.
struct Change {
  int Col, Row;
  uint8_t Ch, Attr;
};

// The terminal as the layer describes it by default: ANSI moves, el and ech, every row on view.
void DefaultTerminal(int colours) {
  // The table passes -1 for a terminal without colours, 8 for one that shows bright as bold, and
  // 16 for one with bright colours of its own.
  TermSetRendering(colours, true);
  Term.Caps.CupIsAnsi = true;
  Term.Caps.Cup.clear();
  Term.Caps.HasEl = Term.Caps.HasEch = true;
  // Two cases narrow the view to 24 rows, so it has to be widened again here before the next case.
  Term.ViewTop = 0;
  Term.ViewRows = ScreenRows;
}

// A blank screen in attribute 7 with the changes `before` already shown, the cursor at (col, row).
void Shown(const std::vector<Change>& before, int col, int row) {
  // Every cell is written, since the buffer still holds what the previous case or test drew.
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) Put(c, r, ' ', 7);
  for (const Change& c : before) Put(c.Col, c.Row, c.Ch, c.Attr);
  TermSetCursor(col, row);
  // Invalidating makes the next present a full repaint, so nothing known from an earlier case
  // survives. The bytes in first are dropped: the call is there to make the layer take these
  // cells, this cursor and this pen as already shown, and the next present then sends differences
  // only.
  TermInvalidate();
  std::string first;
  TermPresentTo(first);
}

// A blank screen alone leaves the cells of attribute 7 and the cursor as the only starting state.
void ShownBlank(int colours, int col, int row) {
  DefaultTerminal(colours);
  Shown({}, col, row);
}

// Both ends are included: from 10 to 59 gives 50 cells, the same number as the blanks in fifty.
// With from greater than to the result is empty.
std::vector<Change> Span(int from, int to, int row, uint8_t ch, uint8_t attr) {
  std::vector<Change> v;
  for (int c = from; c <= to; ++c) v.push_back({c, row, ch, attr});
  return v;
}

// Takes a by value, so it can be extended and returned without touching the caller's list; b's
// cells are drawn after a's.
std::vector<Change> Join(std::vector<Change> a, const std::vector<Change>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each expected string shows which way of sending is chosen. A cell at column 10, row 5 needs
// ESC[6;11H, and ESC[H brings the cursor back. In the long gap, X at column 1 leaves the cursor at
// column 2, and 30 - 2 = 28 gives ESC[28C. Attribute 0x1F splits into foreground 15 and background
// 1, hence 97;44. Erasing by count covers columns 0 to 39 with ESC[40X, ten of them blank already,
// and since that does not move the cursor, ESC[45C follows from column 0.
TEST(TerminalFrames, SendOnlyWhatChanged) {
  const std::string fifty(50, ' ');
  struct Case {
    const char* Name;
    int Colours;
    void (*Setup)();               // the terminal's kind, after the defaults
    std::vector<Change> Before;    // cells of the frame already shown, besides blanks
    int FromCol, FromRow;          // its cursor
    std::vector<Change> Changes;
    int ToCol, ToRow;              // cursor of the new frame
    bool Bell;
    std::string Bytes;
  } cases[] = {
      {"nothing changed", 16, nullptr, {}, 0, 0, {}, 0, 0, false, ""},
      {"cursor only", 16, nullptr, {}, 0, 0, {}, 4, 2, false, "\x1b[3;5H"},
      {"one cell", 16, nullptr, {}, 0, 0, {{10, 5, 'A', 7}}, 0, 0, false, "\x1b[6;11HA\x1b[H"},
      {"typed at the cursor", 16, nullptr, {}, 10, 5, {{10, 5, 'x', 7}}, 11, 5, false, "x"},
      {"typed in a field of its own colours", 16, nullptr, Span(30, 50, 2, ' ', 0x0F), 30, 2, {{30, 2, 'a', 0x0F}},
       31, 2, false, "a"},
      {"the pen is left set for the cell under the cursor", 16, nullptr, {{5, 2, ' ', 0x1F}}, 0, 0, {}, 5, 2, false,
       "\x1b[3;6H\x1b[97;44m"},
      {"new colours, then the pen back for the cursor", 16, nullptr, {}, 0, 0, {{0, 1, 'B', 0x1F}}, 0, 0, false,
       "\n\x1b[97;44mB\x1b[H\x1b[37;40m"},
      {"blink bit not shown", 16, nullptr, {}, 0, 0, {{0, 1, 'B', 0x9F}}, 0, 0, false,
       "\n\x1b[97;44mB\x1b[H\x1b[37;40m"},
      {"bright as bold on 8 colours", 8, nullptr, {}, 0, 0, {{0, 1, 'C', 0x0E}}, 0, 0, false,
       "\n\x1b[1;33mC\x1b[H\x1b[22;37m"},
      {"bold off again on 8 colours", 8, nullptr, {}, 0, 0, {{0, 1, 'C', 0x0E}, {1, 1, 'D', 0x02}}, 0, 0, false,
       "\n\x1b[1;33mC\x1b[22;32mD\x1b[H\x1b[37m"},
      {"a blank in another foreground looks the same", 16, nullptr, {}, 0, 0, {{5, 1, ' ', 0x0C}}, 0, 0, false, ""},
      {"a blank keeps the pen's foreground", 16, nullptr, {}, 0, 0, {{4, 1, 'Q', 0x1E}, {5, 1, ' ', 0x1C}}, 0, 0,
       false, "\n\x1b[4C\x1b[93;44mQ \x1b[H\x1b[37;40m"},
      {"short gaps are written over", 16, nullptr, {}, 0, 0, {{3, 0, 'X', 7}, {5, 0, 'X', 7}}, 0, 0, false,
       "   X X\r"},
      {"long gap is a move", 16, nullptr, {}, 0, 0, {{1, 0, 'X', 7}, {30, 0, 'Y', 7}}, 31, 0, false, " X\x1b[28CY"},
      {"next row", 16, nullptr, {}, 0, 0, {{79, 0, 'E', 7}, {0, 1, 'F', 7}}, 1, 1, false, "\x1b[79CE\r\nF"},
      {"glyph as UTF-8, blanks written over", 16, nullptr, {}, 0, 0, {{2, 0, 0xC9, 7}}, 3, 0, false,
       "  \xE2\x95\x94"},
      {"bell", 16, nullptr, {}, 0, 0, {}, 0, 0, true, "\a"},
      {"blanks to the end of the row are erased", 16, nullptr, Span(10, 59, 3, 'x', 7), 0, 0,
       Span(10, 59, 3, ' ', 7), 0, 0, false, "\n\n\n\x1b[K\x1b[H"},
      {"blanks inside the row are erased by count", 16, nullptr, Span(10, 39, 3, 'x', 7), 0, 0,
       Join(Span(10, 39, 3, ' ', 7), {{45, 3, 'z', 7}}), 0, 0, false, "\n\n\n\x1b[40X\x1b[45Cz\x1b[H"},
      {"a few blanks are written, not erased", 16, nullptr, Join(Span(0, 9, 3, 'k', 7), Span(10, 12, 3, 'x', 7)), 0,
       0, Span(10, 12, 3, ' ', 7), 0, 0, false, "\x1b[4;11H   \x1b[H"},
      {"erasing on a background sends only the background", 16, nullptr, Span(10, 59, 3, 'x', 0x1E), 0, 0,
       Span(10, 79, 3, ' ', 0x1E), 0, 0, false, "\x1b[4;11H\x1b[44m\x1b[K\x1b[H\x1b[40m"},
      {"without el and ech blanks are written", 16, [] { Term.Caps.HasEl = Term.Caps.HasEch = false; },
       Span(10, 59, 3, 'x', 7), 0, 0, Span(10, 59, 3, ' ', 7), 0, 0, false, "\x1b[4;11H" + fifty + "\x1b[H"},
      {"without erasing in colour blanks are written", 16, [] { Term.EraseInColour = false; },
       Span(10, 59, 3, 'x', 7), 0, 0, Span(10, 59, 3, ' ', 7), 0, 0, false, "\x1b[4;11H" + fifty + "\x1b[H"},
      {"a view from the second row: rows move up one, row 1 is not sent", 16,
       [] {
         Term.ViewTop = 1;
         Term.ViewRows = 24;
       },
       {}, 0, 1, {{0, 0, 'Z', 7}, {3, 24, 'B', 7}}, 0, 1, false, "\x1b[24;4HB\x1b[H"},
      {"a cursor off the view is not sent", 16,
       [] {
         // The cursor does change, but to row 0, above the first row on view, so the frame stays
         // empty.
         Term.ViewTop = 1;
         Term.ViewRows = 24;
       },
       {}, 0, 1, {}, 5, 0, false, ""},
      {"no colours: a background as reverse, a bright foreground as bold", -1, nullptr, {}, 0, 0,
       {{0, 1, 'B', 0x1F}}, 0, 0, false, "\n\x1b[1;7mB\x1b[H\x1b[0m"},
      {"no colours: bold off by a reset, reverse kept", -1, nullptr, {}, 0, 0, {{0, 1, 'B', 0x1F}, {1, 1, 'c', 0x17}}, 0,
       0, false, "\n\x1b[1;7mB\x1b[0;7mc\x1b[H\x1b[0m"},
      {"no colours: a dark glyph on black is plain", -1, nullptr, {}, 0, 0, {{0, 1, 'C', 0x04}}, 0, 0, false,
       "\nC\x1b[H"},
      {"no colours: dark grey is plain too", -1, nullptr, {}, 0, 0, {{0, 1, 'C', 0x08}}, 0, 0, false, "\nC\x1b[H"},
      {"no colours: plain blanks are erased", -1, nullptr, Span(10, 59, 3, 'x', 0x1F), 0, 0,
       Span(10, 79, 3, ' ', 0x07), 0, 0, false, "\n\n\n\x1b[K\x1b[H"},
      {"cursor moves through the terminal's own cup", 16,
       [] {
         Term.Caps.CupIsAnsi = false;
         // This form adds a blank, 32, to the row and then to the column and sends each as one
         // character: row 5 gives 37, '%', and column 10 gives 42, '*'. The move back to 0, 0 is
         // therefore two blanks.
         Term.Caps.Cup = "\x1bY%p1%' '%+%c%p2%' '%+%c";
       },
       {}, 0, 0, {{10, 5, 'A', 7}}, 0, 0, false, "\x1bY%*A\x1bY  "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // Defaults come first, as they would overwrite what Setup changes. Setup comes before Shown,
    // so that the first frame is already made for the terminal under test and the compared frame
    // holds no bytes for the switch.
    DefaultTerminal(k.Colours);
    if (k.Setup) k.Setup();
    Shown(k.Before, k.FromCol, k.FromRow);
    for (const Change& c : k.Changes) Put(c.Col, c.Row, c.Ch, c.Attr);
    TermSetCursor(k.ToCol, k.ToRow);
    if (k.Bell) Beep();
    std::string frame;
    TermPresentTo(frame);
    EXPECT_EQ(frame, k.Bytes);
    // The second present proves that the first one recorded what it sent, cells, cursor and pen
    // alike, and that a bell rings once only.
    std::string again;
    TermPresentTo(again);
    EXPECT_EQ(again, "") << "a second present with nothing new sends nothing";
  }
  // The last case leaves its own cup in Term, which would change the moves in whatever test runs
  // next.
  DefaultTerminal(16);
}

TEST(TerminalFrames, FullRepaintClearsAndSendsEveryCellThatIsNotBlank) {
  ShownBlank(16, 0, 0);
  // Without clearing in the colour in force, the layer cannot count on what background the clear
  // leaves, so even blanks would have to be sent.
  TermSetRendering(16, true, false);  // a terminal that clears in its own colours: every cell
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) Put(c, r, 'a' + (c + r) % 26, 0x1E);
  TermInvalidate();
  std::string frame;
  TermPresentTo(frame);
  // Reset, home and clear come before the first colours, so the clear runs in the terminal's own
  // colours.
  const std::string head = "\x1b[0m\x1b[H\x1b[2J\x1b[0;93;44m";
  ASSERT_EQ(frame.rfind(head, 0), 0u) << frame.substr(0, 40);
  size_t letters = 0;
  // Counting lowercase letters works because all cells share attribute 0x1E: a colour change in
  // mid-frame would end in 'm' and be counted as a cell. The head ends in such an 'm', so it is
  // cut off first.
  for (char ch : frame.substr(head.size())) letters += ch >= 'a' && ch <= 'z';
  EXPECT_EQ(letters, static_cast<size_t>(ScreenCells));

  // Clearing in the colour in force: blanks on black need not be sent.
  TermSetRendering(16, true, true);
  // Bright white on black differs from the 37;40 used for the clear in its foreground only, which
  // a blank does not show. The whole row can be left out, and the count drops by ScreenColumns.
  for (int c = 0; c < ScreenColumns; ++c) Put(c, 3, ' ', 0x0F);
  TermInvalidate();
  frame.clear();
  TermPresentTo(frame);
  // Here the colours are set before the clear, since the cleared cells take the background in
  // force.
  const std::string bceHead = "\x1b[0;37;40m\x1b[H\x1b[2J\x1b[93;44m";
  ASSERT_EQ(frame.rfind(bceHead, 0), 0u) << frame.substr(0, 40);
  letters = 0;
  for (char ch : frame.substr(bceHead.size())) letters += ch >= 'a' && ch <= 'z';
  EXPECT_EQ(letters, static_cast<size_t>(ScreenCells - ScreenColumns));
}

TEST(TerminalFrames, WithoutUtf8GlyphsAreAscii) {
  ShownBlank(16, 0, 0);
  // The switch comes after the blank screen was shown and without an invalidate, so the frame
  // holds the three changed cells alone. The glyphs are a corner, a line and a corner of code page
  // 437. The cursor is set to column 3, where writing them ends, so no move follows.
  TermSetRendering(16, false);
  Put(0, 0, 0xDA, 7);
  Put(1, 0, 0xC4, 7);
  Put(2, 0, 0xBF, 7);
  TermSetCursor(3, 0);
  std::string frame;
  TermPresentTo(frame);
  EXPECT_EQ(frame, "+-+");
}

TEST(TerminalHeadless, ShowsNothingGivesNoKeysAndRecordsTheCursor) {
  EXPECT_FALSE(TermIsReal());
  TermSetCursor(12, 7);
  TermPresent();
  // Starting from -1 shows a TermCursor that leaves its arguments alone.
  int col = -1, row = -1;
  TermCursor(col, row);
  EXPECT_EQ(col, 12);
  EXPECT_EQ(row, 7);
  KeyPress keys[4];
  // Both calls have to return without a key; one that waited would hang the test run.
  EXPECT_EQ(TermFetchKeys(keys, 4, 0), 0u);
  EXPECT_EQ(TermFetchKeys(keys, 4, -1), 0u);
  // Finishing must also work when no real terminal was ever taken.
  TermFinish();
  EXPECT_FALSE(TermIsReal());
}

// The environment variables the entry lookup reads, set for one test and put back after.
struct LookupEnv {
  static constexpr const char* Names[] = {"TERM", "TERMINFO", "HOME", "TERMINFO_DIRS"};
  // Empty means the variable was unset, which is kept apart from one set to an empty string.
  std::optional<std::string> Saved[std::size(Names)];
  LookupEnv() {
    // The value is copied at once, as a later setenv may invalidate the pointer getenv returned.
    for (size_t i = 0; i < std::size(Names); ++i)
      if (const char* v = getenv(Names[i])) Saved[i] = v;
  }
  // Runs on every way out of the test, including an ASSERT that returns early.
  ~LookupEnv() {
    for (size_t i = 0; i < std::size(Names); ++i)
      Saved[i] ? setenv(Names[i], Saved[i]->c_str(), 1) : unsetenv(Names[i]);
    // QueryTerminal writes into the same Term the frame tests use, so the defaults have to come
    // back with the environment.
    DefaultTerminal(16);
  }
  // Sets or (value null) unsets; a leading "~/" stands for root's path.
  static void Set(const char* name, const char* value, const std::string& root) {
    if (value == nullptr) {
      unsetenv(name);
      return;
    }
    std::string v = value;
    // Every "~/" is replaced, so both members of "~/d1:~/d2" get the root. The slash goes with the
    // tilde, so root must end in one, and the search starts from the front each time, so root must
    // not contain "~/" itself.
    for (size_t at; (at = v.find("~/")) != std::string::npos;) v.replace(at, 1, root);
    setenv(name, v.c_str(), 1);
  }
};

// One "vlm-probe" entry in each place the lookup may take it from, told apart by its
// number of colours: ~/a 11 (also "v/v" below it, a way back out for a name with a '/'),
// ~/h/.terminfo 12, ~/d1 13, ~/d2 14, ~/big 16 (an entry of over 4096 bytes); ~/empty
// holds no entries, ~/file is a file.
struct ProbePlaces {
  ScratchDir Root{"vlmstr-terminfo"};
  std::string Why;
  // Members are initialised in the order they are declared, so Root and Why must stay above Made,
  // whose initialiser uses both. The chain stops at the first failure, leaving Why for the test to
  // print.
  bool Made = Compile("a", 11) && Compile("h/.terminfo", 12) && Compile("d1", 13) && Compile("d2", 14) &&
              Compile("big", 16, 200) && Finish();

  bool Compile(const char* dir, int colours, int extras = 0) {
    std::string src = "vlm-probe|entry of the lookup tests,\n  cup=\\E[%i%p1%d;%p2%dH, colors#" +
                      std::to_string(colours) + ",\n";
    // The 200 extra strings asked for "big" exist only to push the entry past 4096 bytes, which
    // Finish checks.
    for (int i = 0; i < extras; ++i) src += "  Xvlm" + std::to_string(i) + "=\\E[" + std::to_string(i) + "filler,\n";
    return CompileTerminfo(Root / dir, src, Why);
  }
  bool Finish() {
    namespace fs = std::filesystem;
    // With this directory in place, a/v/v/../vlm-probe leads to the real entry a/v/vlm-probe. The
    // name "v/../vlm-probe" can then fail only because the lookup refuses it, not because the path
    // is missing.
    fs::create_directories(Root / "a/v/v");
    fs::create_directories(Root / "empty");
    std::ofstream(Root / "file") << "not a directory\n";
    return fs::file_size(Root / "big/v/vlm-probe") > 4096;
  }
};

// One setting of the variables, written in the short "~/" form that LookupEnv::Set expands.
struct Lookup {
  const char* Term;
  const char* Terminfo;      // null: unset
  const char* Home;
  const char* TerminfoDirs;
};

// The colour count tells which directory won: 12 means ~/h/.terminfo was used. Since places is
// declared before env, the environment is put back before the scratch directory goes away.
TEST(TerminalEntry, FoundWhereTerminfoEntriesLive) {
  ProbePlaces places;
  ASSERT_TRUE(places.Made) << places.Why;
  LookupEnv env;
  // Want: the entry's colours; 0 where the terminal is refused.
  const TableCase<Lookup, int> cases[] = {
      {"TERMINFO first", {"vlm-probe", "~/a", "~/h", "~/d1:~/d2"}, 11},
      {"then ~/.terminfo", {"vlm-probe", nullptr, "~/h", "~/d1:~/d2"}, 12},
      {"a TERMINFO without it: ~/.terminfo", {"vlm-probe", "~/empty", "~/h", "~/d1:~/d2"}, 12},
      {"then TERMINFO_DIRS, in order", {"vlm-probe", nullptr, "~/empty", "~/d1:~/d2"}, 13},
      {"a later directory of TERMINFO_DIRS", {"vlm-probe", nullptr, "~/empty", "~/empty:~/d2"}, 14},
      {"a home that cannot be entered is passed over", {"vlm-probe", nullptr, "~/file", "~/d2"}, 14},
      {"a TERMINFO_DIRS member that cannot be entered is passed over", {"vlm-probe", nullptr, nullptr, "~/file:~/d2"},
       14},
      {"an entry of over 4096 bytes", {"vlm-probe", "~/big", nullptr, "~/empty"}, 16},
      {"without TERMINFO_DIRS the system's directories", {"xterm-256color", "~/a", "~/h", nullptr}, 256},
      {"an empty member of TERMINFO_DIRS is the system's directories", {"xterm-256color", nullptr, nullptr, "~/d1::"},
       256},
      {"with TERMINFO_DIRS set only its directories", {"xterm-256color", "~/a", "~/h", "~/d1:~/d2"}, 0},
      {"nowhere", {"vlm-none", "~/a", "~/h", "~/d1:~/d2"}, 0},
      {"a name with a '/' is not followed out of its directory", {"v/../vlm-probe", "~/a", nullptr, "~/empty"}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(CaseTrace(k));
    LookupEnv::Set("TERM", k.Input.Term, places.Root.Path);
    LookupEnv::Set("TERMINFO", k.Input.Terminfo, places.Root.Path);
    LookupEnv::Set("HOME", k.Input.Home, places.Root.Path);
    LookupEnv::Set("TERMINFO_DIRS", k.Input.TerminfoDirs, places.Root.Path);
    // Cleared so that a count left by the previous case cannot pass for this one's.
    Term.Colours = -1;
    std::string why;
    const bool known = QueryTerminal(why);
    // No entry made here has 0 colours, so 0 can stand for a refusal.
    EXPECT_EQ(known ? Term.Colours : 0, k.Want);
    if (!known) {
      EXPECT_EQ(why, std::string("TERM=") + k.Input.Term +
                         " is not known here (no terminfo entry); set TERM to the terminal's type.");
    }
  }
}

// What is taken from an entry: padding ("$<5>") never reaches the bytes sent, a cup that
// is not the ANSI form is expanded for every move.
struct Taken {
  // True also when padding follows the ANSI form, as in vt100; ending in 'f' instead of 'H' makes
  // it false.
  bool CupIsAnsi;
  std::string MoveTo22_11;  // the entry's own cup to column 22, row 11
  bool HasEl, HasEch;
  // EnterAlt and LeaveAlt are filled as a pair or both left empty. Clear falls back to home and
  // ESC[2J for an entry without one, as "vlm-padonly" shows.
  std::string EnterAlt, LeaveAlt, Clear;
  // 0 for an entry that names no colours.
  int Colours;
  bool EraseInColour;
};

TEST(TerminalEntry, CapabilitiesAsTheEntryHasThem) {
  ScratchDir dir{"vlmstr-terminfo"};
  std::string why;
  ASSERT_TRUE(CompileTerminfo(dir / "t",
                              "vlm-hvp|moves by HVP with padding everywhere,\n"
                              "  cup=\\E[%i%p1%d;%p2%df$<5>, el=\\E[K$<3>, clear=\\E[H\\E[2J$<50>,\n"
                              "  smcup=\\E[?1049h$<2/>, rmcup=$<2*>\\E[?1049l, colors#8, bce,\n"
                              "vlm-padonly|erases that are only padding,\n"
                              "  cup=\\E[%i%p1%d;%p2%dH, el=$<3>, ech=$<1>, smcup=\\E7,\n",
                              why))
      << why;
  LookupEnv env;
  // The path is complete already, so there is no "~/" to expand and root can be empty.
  LookupEnv::Set("TERMINFO", (dir / "t").c_str(), "");
  // Unset, the system's directories are searched as well, which is where vt100 and xterm-256color
  // come from.
  unsetenv("TERMINFO_DIRS");
  const TableCase<const char*, Taken> cases[] = {
      {"moves by HVP, padding left out",
       "vlm-hvp",
       {false, "\x1b[12;23f", true, false, "\x1b[?1049h", "\x1b[?1049l", "\x1b[H\x1b[2J", 8, true}},
      {"padding alone is no capability; smcup without rmcup is none",
       "vlm-padonly",
       {true, "\x1b[12;23H", false, false, "", "", "\x1b[H\x1b[2J", 0, false}},
      {"vt100: padding after the ANSI cup and after clear",
       "vt100",
       {true, "\x1b[12;23H", true, false, "", "", "\x1b[H\x1b[J", 0, false}},
      {"xterm-256color",
       "xterm-256color",
       {true, "\x1b[12;23H", true, true, "\x1b[?1049h\x1b[22;0;0t", "\x1b[?1049l\x1b[23;0;0t", "\x1b[H\x1b[2J",
        256, true}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    setenv("TERM", k.Input, 1);
    // Term carries over between cases, so each query has to replace every field: the first entry
    // has el and the second expects HasEl false.
    ASSERT_TRUE(QueryTerminal(why)) << why;
    const TermCaps& c = Term.Caps;
    EXPECT_EQ(c.CupIsAnsi, k.Want.CupIsAnsi);
    std::string move;
    // The column is passed first but the sequence has the row first, both counted from 1: 22, 11
    // becomes 12;23.
    AppendEntryCup(move, 22, 11);
    EXPECT_EQ(move, k.Want.MoveTo22_11);
    EXPECT_EQ(c.HasEl, k.Want.HasEl);
    EXPECT_EQ(c.HasEch, k.Want.HasEch);
    EXPECT_EQ(c.EnterAlt, k.Want.EnterAlt);
    EXPECT_EQ(c.LeaveAlt, k.Want.LeaveAlt);
    EXPECT_EQ(Term.Clear, k.Want.Clear);
    EXPECT_EQ(Term.Colours, k.Want.Colours);
    EXPECT_EQ(Term.EraseInColour, k.Want.EraseInColour);
  }
}

}  // namespace
