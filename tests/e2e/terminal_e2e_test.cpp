// The terminal layer end to end: termdemo in a pseudo-terminal, read back through libvterm;
// and frames rendered in memory fed to the emulator.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/engine.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "screen/terminal_internal.h"
#include "tests/e2e/hardening_support.h"
#include "tests/pty/ptyprogram.h"
#include "tests/pty/run.h"
#include "tests/support/cells.h"
#include "tests/e2e/terminal_support.h"

namespace {

using namespace std::chrono_literals;

// The 256 glyphs of code page 437, sixteen to a line.
const char* const GlyphRows[16] = {
    " \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C",
    "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC",
    " !\"#$%&'()*+,-./",
    "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",
    "PQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmno",
    "pqrstuvwxyz{|}~\u2302",
    "\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5",
    "\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192",
    "\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB",
    "\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510",
    "\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567",
    "\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580",
    "\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229",
    "\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2\u25A0\u00A0",
};

// The UTF-8 of one glyph from the table above.
std::string Glyph(int code) {
  const std::string row = GlyphRows[code / 16];
  size_t at = 0;
  for (int i = 0; i < code % 16; ++i) {
    ++at;
    while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) ++at;
  }
  size_t end = at + 1;
  while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80) ++end;
  return row.substr(at, end - at);
}

// ANSI palette index of each PC foreground 0-15 (and background 0-7).
inline constexpr const auto& AnsiFg = TerminalPalette;

bool PatternShown(const VtView& v) {
  for (int r = 0; r < 25; ++r)
    if (v.RowText(r) != std::string(80, static_cast<char>('A' + r))) return false;
  return true;
}

PtyOptions Demo(std::vector<std::string> args) {
  PtyOptions o;
  o.Argv = {TERMDEMO_PATH};
  for (auto& a : args) o.Argv.push_back(a);
  return o;
}

TEST(TerminalE2E, AllGlyphsShowAsUnicode) {
  PtyProgram p;
  ASSERT_TRUE(p.Start(Demo({"glyphs"}))) << p.Error;
  ASSERT_TRUE(p.WaitForText("glyphs")) << p.View.Dump();
  for (int c = 0; c < 256; ++c) EXPECT_EQ(p.View.CellText(c % 64, c / 64), Glyph(c)) << "code " << c;
}

TEST(TerminalE2E, WithoutUtf8TheGlyphsBecomeAscii) {
  PtyOptions o = Demo({"glyphs"});
  o.Lang = "C";
  PtyProgram p;
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitForText("glyphs")) << p.View.Dump();
  struct Case {
    int Code;
    const char* Shown;
  } cases[] = {{0xC4, "-"}, {0xB3, "|"}, {0xBA, "|"}, {0xDA, "+"}, {0xC5, "+"}, {0xCD, "="}, {0xDB, "#"},
               {0xB0, "#"}, {0x82, "e"}, {0x8E, "A"}, {0x41, "A"}, {0x00, " "}, {0xFE, "#"}};
  for (const Case& k : cases) EXPECT_EQ(p.View.CellText(k.Code % 64, k.Code / 64), k.Shown) << "code " << k.Code;
  for (int c = 0; c < 256; ++c) {
    std::string t = p.View.CellText(c % 64, c / 64);
    ASSERT_EQ(t.size(), 1u) << "code " << c;
    EXPECT_TRUE(t[0] >= 0x20 && t[0] < 0x7F) << "code " << c;
  }
}

// A UTF-8 locale that is not installed here still names what the terminal speaks.
TEST(TerminalE2E, UninstalledUtf8LocaleStillShowsUnicode) {
  PtyOptions o = Demo({"glyphs"});
  o.Lang = "xx_YY.UTF-8";
  PtyProgram p;
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitForText("glyphs")) << p.View.Dump();
  for (int c : {0x01, 0xB3, 0xDB, 0xFE}) EXPECT_EQ(p.View.CellText(c % 64, c / 64), Glyph(c)) << "code " << c;
}

// The first of LC_ALL, LC_CTYPE and LANG that is set names the character set.
TEST(TerminalE2E, TheLocaleNamesDecideUtf8InTheirOrder) {
  struct Case {
    const char* Lang;
    std::vector<std::string> Env;
    bool Utf8;
  } cases[] = {
      {"C.UTF-8", {"LC_ALL=C"}, false},
      {"C.UTF-8", {"LC_CTYPE=POSIX"}, false},
      {"C", {"LC_CTYPE=en_US.utf8"}, true},
      {"C", {"LC_ALL=de_DE.UTF-8", "LC_CTYPE=C"}, true},
      {"C.UTF-8", {"LC_ALL=", "LC_CTYPE=C"}, false},
      {"C.UTF-8", {"LC_ALL=", "LC_CTYPE="}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("LANG=") + k.Lang + (k.Env.empty() ? "" : " " + k.Env[0]));
    PtyOptions o = Demo({"glyphs"});
    o.Lang = k.Lang;
    o.Env = k.Env;
    PtyProgram p;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitForText("glyphs")) << p.View.Dump();
    EXPECT_EQ(p.View.CellText(0xDB % 64, 0xDB / 64), k.Utf8 ? Glyph(0xDB) : "#");
  }
}

// The character set is told from the locale's name: no locale file is loaded for it
// (a loaded one stays mapped into the process).
TEST(TerminalE2E, NoLocaleIsLoaded) {
  std::vector<std::string> programs = {TERMDEMO_PATH};
#if VLM_HAVE_EDITOR
  programs.push_back(VLMSTR_PATH);
#endif
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    Scratch dir;
    dir.SetDefinitions(SampleDefinitions());
    PtyOptions o;
    o.Argv = {program};
    o.Cwd = dir.Path;
    PtyProgram p;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitFor([&] { return p.View.AltScreen && p.View.RowText(0) != ""; })) << p.View.Dump();
    std::ifstream maps("/proc/" + std::to_string(p.Pid) + "/maps");
    std::string line, found;
    bool any = false;
    while (std::getline(maps, line)) {
      any = true;
      if (line.find("/locale") != std::string::npos) found += line + "\n";
    }
    EXPECT_TRUE(any);
    EXPECT_EQ(found, "");
    p.Signal(SIGTERM);
    ASSERT_TRUE(p.WaitExit());
  }
}

TEST(TerminalE2E, AllColourPairsOnSixteenColours) {
  PtyProgram p;
  ASSERT_TRUE(p.Start(Demo({"colours"}))) << p.Error;
  ASSERT_TRUE(p.WaitForText("colours")) << p.View.Dump();
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      SCOPED_TRACE("fg " + std::to_string(fg) + " bg " + std::to_string(bg));
      EXPECT_EQ(p.View.CellBg(fg, bg), AnsiFg[bg]);
      EXPECT_FALSE(p.View.CellBold(fg, bg));
      // A letter in its own background's colour cannot be seen: it goes out as a blank.
      if (fg == bg) {
        EXPECT_EQ(p.View.CellText(fg, bg), " ");
        continue;
      }
      EXPECT_EQ(p.View.CellText(fg, bg), std::string(1, static_cast<char>('A' + fg)));
      EXPECT_EQ(p.View.CellFg(fg, bg), AnsiFg[fg]);
    }
}

TEST(TerminalE2E, EightColourTerminalShowsBrightAsBold) {
  PtyOptions o = Demo({"colours"});
  o.Term = "xterm";
  PtyProgram p;
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitForText("colours")) << p.View.Dump();
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      SCOPED_TRACE("fg " + std::to_string(fg) + " bg " + std::to_string(bg));
      EXPECT_EQ(p.View.CellBg(fg, bg), AnsiFg[bg]);
      if (fg == bg) continue;  // sent as a blank
      EXPECT_EQ(p.View.CellFg(fg, bg), AnsiFg[fg & 7]);
      EXPECT_EQ(p.View.CellBold(fg, bg), fg >= 8);
    }
}

TEST(TerminalE2E, CursorStandsWherePlaced) {
  struct Case {
    int Col, Row;
  } cases[] = {{17, 9}, {0, 0}, {79, 24}, {40, 12}};
  for (const Case& k : cases) {
    PtyProgram p;
    ASSERT_TRUE(p.Start(Demo({"cursor", std::to_string(k.Col), std::to_string(k.Row)}))) << p.Error;
    int col = -1, row = -1;
    EXPECT_TRUE(p.WaitFor([&] {
      p.View.Cursor(col, row);
      return p.View.Contains("cursor") && col == k.Col && row == k.Row;
    })) << "wanted " << k.Col << "," << k.Row << " got " << col << "," << row;
  }
}

// Every way out gives the tty back as it was found and leaves the alternate screen.
TEST(TerminalE2E, EveryWayOutRestoresTheTerminal) {
  struct Case {
    const char* Name;
    const char* Mode;
    const char* Key;   // sent once the screen is up; nullptr: send Signal instead
    int Signal;
    int ExitCode;      // -1 when ended by a signal
    int EndSignal;
    const char* After; // text readable on the primary screen after the end, or nullptr
  } cases[] = {
      {"normal end", "pattern", "q", 0, 0, 0, "termdemo done"},
      {"fatal stop", "fatal", " ", 0, 1, 0, "Too many opened windows"},
      {"SIGTERM", "pattern", nullptr, SIGTERM, -1, SIGTERM, nullptr},
      {"SIGHUP", "pattern", nullptr, SIGHUP, -1, SIGHUP, nullptr},
      {"SIGINT", "pattern", nullptr, SIGINT, -1, SIGINT, nullptr},
      {"SIGQUIT", "pattern", nullptr, SIGQUIT, -1, SIGQUIT, nullptr},
      {"SIGSEGV", "pattern", "s", 0, -1, SIGSEGV, nullptr},
      {"uncaught exception", "pattern", "x", 0, -1, SIGABRT, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    PtyProgram p;
    ASSERT_TRUE(p.Start(Demo({k.Mode}))) << p.Error;
    ASSERT_TRUE(p.WaitFor([&] {
      return p.View.AltScreen && (PatternShown(p.View) || p.View.Contains("press a key"));
    })) << p.View.Dump();
    EXPECT_FALSE(SameModes(p.Initial, p.Modes())) << "raw mode was never taken";
    if (k.Key != nullptr)
      p.Send(k.Key);
    else
      p.Signal(k.Signal);
    ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
    EXPECT_EQ(p.ExitCode(), k.ExitCode);
    EXPECT_EQ(p.TermSignal(), k.EndSignal);
    EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
    EXPECT_FALSE(p.View.AltScreen);
    EXPECT_TRUE(PasteModeLeft(p.Output));
    if (k.After != nullptr) {
      EXPECT_TRUE(p.View.Contains(k.After)) << p.View.Dump();
    }
  }
}

// The handlers found at start are put back when the terminal is given back; a signal
// that would end the process, ignored from the start, stays ignored.
TEST(TerminalE2E, TheHandlersFoundAreKept) {
  {
    PtyProgram p;
    ASSERT_TRUE(p.Start(Demo({"handlers"}))) << p.Error;
    ASSERT_TRUE(p.WaitFor([&] { return PatternShown(p.View); })) << p.View.Dump();
    p.Send("q");
    ASSERT_TRUE(p.WaitExit());
    EXPECT_EQ(p.ExitCode(), 0);
    EXPECT_TRUE(p.View.Contains("handlers kept")) << p.View.Dump();
  }
  {
    PtyProgram p;
    PtyOptions o = Demo({"pattern"});
    o.Argv.insert(o.Argv.begin(), {TERMDEMO_PATH, "ignore", std::to_string(SIGUSR1)});
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitFor([&] { return PatternShown(p.View); })) << p.View.Dump();
    p.Signal(SIGUSR1);
    p.Send("z");
    ASSERT_TRUE(p.WaitFor([&] { return p.View.RowText(24).find("key 122") == 0; })) << p.View.Dump();
    p.Send("q");
    ASSERT_TRUE(p.WaitExit());
    EXPECT_EQ(p.ExitCode(), 0);
  }
  // A resize is followed whatever: SIGWINCH ignored does not stop it.
  PtyProgram p;
  PtyOptions o = Demo({"pattern"});
  o.Argv.insert(o.Argv.begin(), {TERMDEMO_PATH, "ignore", std::to_string(SIGWINCH)});
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitFor([&] { return PatternShown(p.View); })) << p.View.Dump();
  p.Resize(20, 60);
  EXPECT_TRUE(p.WaitForText("this is 60x20.")) << p.View.Dump();
}

TEST(TerminalE2E, WithoutATerminalRefusesInOneLine) {
  for (bool stdinTty : {false, true}) {
    SCOPED_TRACE(stdinTty ? "stdout is a pipe" : "stdin is /dev/null");
    const RunResult r =
        RunProgram(TERMDEMO_PATH, {"pattern"}, {.Env = {"TERM=xterm-256color", "LANG=C.UTF-8"}, .StdinTty = stdinTty});
    ASSERT_TRUE(WIFEXITED(r.Status));
    EXPECT_EQ(WEXITSTATUS(r.Status), 1);
    EXPECT_EQ(r.Err, "termdemo: standard input and output must be a terminal.\n");
    EXPECT_EQ(r.Out, "");
  }
}

// Leaving the alternate screen: the modes taken are given back and the final screen is
// written as text on the primary screen, without being painted first.
TEST(TerminalE2E, TheEndLeavesTheAlternateScreenWithoutPaintingIt) {
  PtyProgram p;
  ASSERT_TRUE(p.Start(Demo({"pattern"}))) << p.Error;
  ASSERT_TRUE(p.WaitFor([&] { return p.View.AltScreen && PatternShown(p.View); })) << p.View.Dump();
  EXPECT_EQ(p.Output.rfind("\x1b[?1049h\x1b[22;0;0t\x1b[?7l\x1b[?2004h", 0), 0u) << "taken with the entry's smcup";
  const size_t mark = p.Output.size();
  p.Send("q");
  ASSERT_TRUE(p.WaitExit());
  EXPECT_EQ(p.Output.substr(mark), "\x1b[0m\x1b[?2004l\x1b[?7h\x1b[?1049l\x1b[23;0;0ttermdemo done\r\n");
}

// Below 80x24 a notice of two lines that fit a 40x10 window, redrawn on every resize;
// at 80x24 the 24 rows that hold the cursor; larger, the screen at the top left.
TEST(TerminalE2E, SmallTerminalShowsNoticeThenRepaintsWhenLargeEnough) {
  PtyOptions o = Demo({"pattern"});
  o.Rows = 20;
  o.Cols = 60;
  PtyProgram p;
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitForText("Too small: needs 80x24, this is 60x20.")) << p.View.Dump();
  p.Resize(10, 40);
  ASSERT_TRUE(p.WaitFor([&] { return p.View.RowText(0) == "Too small: needs 80x24, this is 40x10."; })) << p.View.Dump();
  EXPECT_EQ(p.View.RowText(1), "Keys are ignored; Ctrl+C quits unsaved.");
  for (int r = 2; r < 10; ++r) EXPECT_EQ(p.View.RowText(r), "") << "row " << r;
  p.Resize(25, 80);
  ASSERT_TRUE(p.WaitFor([&] { return PatternShown(p.View); })) << p.View.Dump();
  // Larger: the screen stands at the top left, the rest blank.
  p.Resize(30, 100);
  ASSERT_TRUE(p.WaitFor([&] { return PatternShown(p.View) && p.View.RowText(25).empty(); })) << p.View.Dump();
  for (int r = 0; r < 25; ++r) EXPECT_EQ(p.View.CellText(80, r), " ") << "row " << r;
  for (auto [rows, cols] : {std::pair{23, 80}, std::pair{24, 79}}) {
    p.Resize(rows, cols);
    ASSERT_TRUE(p.WaitForText("this is " + std::to_string(cols) + "x" + std::to_string(rows) + ".")) << p.View.Dump();
  }
  // The pattern fills row 25 too: at 24 rows, rows 2 to 25 are on view.
  p.Resize(24, 80);
  ASSERT_TRUE(p.WaitFor([&] {
    for (int r = 0; r < 24; ++r)
      if (p.View.RowText(r) != std::string(80, static_cast<char>('B' + r))) return false;
    return true;
  })) << p.View.Dump();
  p.Resize(25, 80);
  EXPECT_TRUE(p.WaitFor([&] { return PatternShown(p.View); })) << p.View.Dump();
}

// On a terminal of 24 rows: rows 1 to 24, or, when row 25 is in use, the 24 rows that
// hold the cursor.
TEST(TerminalE2E, TwentyFourRowsShowTheRowsInUse) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    int TextRow;            // the row "cursor" or "glyphs" stands on
    int CursorCol, CursorRow;
  } cases[] = {
      {"row 25 unused", {"glyphs"}, 10, 0, 23},
      {"cursor on row 25", {"cursor", "5", "24"}, 9, 5, 23},
      {"cursor on row 1", {"cursor", "7", "0"}, 10, 7, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    PtyOptions o = Demo(k.Args);
    o.Rows = 24;
    PtyProgram p;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    const std::string text = k.Args[0];
    int col = -1, row = -1;
    EXPECT_TRUE(p.WaitFor([&] {
      p.View.Cursor(col, row);
      return p.View.RowText(k.TextRow) == text && col == k.CursorCol && row == k.CursorRow;
    })) << p.View.Dump() << "cursor " << col << "," << row;
    if (text == "glyphs") {
      for (int c = 0; c < 256; ++c) EXPECT_EQ(p.View.CellText(c % 64, c / 64), Glyph(c)) << "code " << c;
    }
  }
}

// A terminal that has hung up before the program starts is refused in one line.
TEST(TerminalE2E, ATerminalThatCannotBeReadIsRefusedInOneLine) {
  int master = -1, slave = -1, err[2];
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(pipe(err), 0);
  close(master);  // the slave hangs up
  pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(err[1], 2);
    close(err[0]);
    execl(TERMDEMO_PATH, TERMDEMO_PATH, "pattern", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  close(slave);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), ExitNoTerminal);
  EXPECT_EQ(said, "termdemo: cannot read the terminal's settings: Input/output error.\n");
}

// Per key one read of the terminal and one write of the frame: the self-pipe is read
// only after a signal has written to it.
TEST(TerminalE2E, AKeyCostsOneReadAndOneWrite) {
  PtyProgram p;
  ASSERT_TRUE(p.Start(Demo({"pattern"}))) << p.Error;
  ASSERT_TRUE(p.WaitFor([&] { return PatternShown(p.View); })) << p.View.Dump();
  long reads0 = 0, writes0 = 0;
  // The first key after start may still find the frame being written; count from the second.
  p.Send("a");
  ASSERT_TRUE(p.WaitFor([&] { return p.View.RowText(24).find("key  97") == 0; })) << p.View.Dump();
  reads0 = IoCounter(p.Pid, "syscr");
  writes0 = IoCounter(p.Pid, "syscw");
  ASSERT_GE(reads0, 0) << "no I/O counters here";
  const char keys[] = "bcdefghijk";
  for (const char* c = keys; *c; ++c) {
    p.Send(std::string(1, *c));
    char shown[16];
    std::snprintf(shown, sizeof shown, "key %3d", *c);
    ASSERT_TRUE(p.WaitFor([&] { return p.View.RowText(24).find(shown) == 0; })) << p.View.Dump();
  }
  EXPECT_EQ(IoCounter(p.Pid, "syscr") - reads0, 10);
  EXPECT_EQ(IoCounter(p.Pid, "syscw") - writes0, 10);
}

TEST(TerminalE2E, StopGivesTheTerminalBackAndContinueRepaintsWhole) {
  PtyProgram p;
  ASSERT_TRUE(p.Start(Demo({"pattern"}))) << p.Error;
  ASSERT_TRUE(p.WaitFor([&] { return p.View.AltScreen && PatternShown(p.View); })) << p.View.Dump();
  p.Signal(SIGTSTP);
  ASSERT_TRUE(p.WaitStopped());
  p.Pump(0);
  EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
  EXPECT_FALSE(p.View.AltScreen);
  EXPECT_FALSE(PatternShown(p.View));
  p.Signal(SIGCONT);
  EXPECT_TRUE(p.WaitFor([&] { return p.View.AltScreen && PatternShown(p.View); })) << p.View.Dump();
  EXPECT_FALSE(SameModes(p.Initial, p.Modes()));
  p.Send("q");
  ASSERT_TRUE(p.WaitExit());
  EXPECT_EQ(p.ExitCode(), 0);
  EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
}

#if VLM_HAVE_EDITOR
// A terminfo entry whose alternate-screen strings are longer than a small fixed buffer:
// smcup and rmcup of 300 bytes each, compiled with tic into a directory of its own. Both
// go out whole when the terminal is taken and given back, around a stop (from the signal
// handler) too, and the sign-off after them stays whole: a leave string cut after
// "ESC [ 0" would swallow its first letter into a request to the terminal.
TEST(TerminalE2E, LongAlternateScreenStringsGoOutWhole) {
  std::string enterAlt = "\x1b[?1049h", leaveAlt = "\x1b[?1049l", enterSrc = "\\E[?1049h", leaveSrc = "\\E[?1049l";
  for (int i = 0; i < 73; ++i) {
    enterAlt += "\x1b[0m";
    leaveAlt += "\x1b[0m";
    enterSrc += "\\E[0m";
    leaveSrc += "\\E[0m";
  }
  ASSERT_EQ(enterAlt.size(), 300u);
  ASSERT_EQ(leaveAlt.size(), 300u);
  ScratchDir terminfo;
  WriteFile(terminfo / "long.src", "vlm-longcup|xterm-256color with long alternate-screen strings,\n\tsmcup=" + enterSrc +
                                       ",\n\trmcup=" + leaveSrc + ",\n\tuse=xterm-256color,\n");
  const std::string tic = "tic -x -o '" + terminfo.Path + "' '" + (terminfo / "long.src") + "'";
  ASSERT_EQ(std::system(tic.c_str()), 0) << tic;
  const std::string taken = enterAlt + "\x1b[?7l\x1b[?2004h";
  const std::string givenBack = "\x1b[0m\x1b[?2004l\x1b[?7h" + leaveAlt;

  Scratch dir;
  dir.SetDefinitions(SampleDefinitions());
  WriteFile(dir / "STRINGS.DAT", KnownStrings());
  PtyProgram p;
  PtyOptions o;
  o.Argv = {VLMSTR_PATH};
  o.Cwd = dir.Path;
  o.Term = "vlm-longcup";
  o.Env = {"TERMINFO=" + terminfo.Path};
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitFor([&] { return p.View.AltScreen && PageUp(p.View, 0); })) << p.View.Dump();
  EXPECT_EQ(p.Output.find(taken), 0u);

  size_t mark = p.Output.size();
  p.Signal(SIGTSTP);
  ASSERT_TRUE(p.WaitStopped());
  p.Pump(0);
  EXPECT_EQ(p.Output.substr(mark), givenBack);
  EXPECT_FALSE(p.View.AltScreen);
  mark = p.Output.size();
  p.Signal(SIGCONT);
  ASSERT_TRUE(p.WaitFor([&] { return p.View.AltScreen && PageUp(p.View, 0); })) << p.View.Dump();
  EXPECT_EQ(p.Output.find(taken, mark), mark);

  p.SendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(p.WaitForText("Abort Configuration")) << p.View.Dump();
  mark = p.Output.size();
  p.Send("y\r");
  ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
  EXPECT_EQ(p.ExitCode(), ExitOk);
  const std::string end = givenBack + "xR/QB!\r\n";
  EXPECT_TRUE(p.Output.size() >= mark + end.size() && p.Output.compare(p.Output.size() - end.size(), end.size(), end) == 0)
      << "the run does not end with the whole leave string and the sign-off";
  EXPECT_FALSE(p.View.AltScreen);
  EXPECT_EQ(p.View.RowText(0), "xR/QB!") << p.View.Dump();
  EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
}
#endif

// Frames rendered in memory, fed to the emulator, show exactly the cells after any changes.
TEST(TerminalE2E, DiffFramesKeepTheEmulatorEqualToTheCells) {
  for (int colours : {16, 8}) {
    SCOPED_TRACE(std::to_string(colours) + " colours");
    TermSetRendering(colours, true);
    TermInvalidate();
    VtView v(25, 80);
    std::mt19937 rng(colours);
    auto cell = [&](int i, uint8_t ch, uint8_t at) {
      ScreenBuffer[i * 2] = ch;
      ScreenBuffer[i * 2 + 1] = at;
    };
    for (int i = 0; i < ScreenCells; ++i) cell(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
    for (int round = 0; round < 60; ++round) {
      if (round > 0) {
        int kind = static_cast<int>(rng() % 3);
        int count = kind == 0 ? 1 : kind == 1 ? 30 : 400;
        for (int k = 0; k < count; ++k) {
          int i = static_cast<int>(rng() % ScreenCells);
          // Mostly blanks and plain letters in a few colours, as real screens are.
          uint8_t ch = rng() % 2 ? ' ' : static_cast<uint8_t>(rng() % 4 ? 'a' + rng() % 26 : rng());
          uint8_t at = static_cast<uint8_t>(rng() % 2 ? 0x07 + 0x10 * (rng() % 2) : rng());
          cell(i, ch, at);
        }
      }
      TermSetCursor(static_cast<int>(rng() % 80), static_cast<int>(rng() % 25));
      std::string frame;
      TermPresentTo(frame);
      v.Feed(frame);
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
          const uint8_t ch = ScreenBuffer[(r * 80 + c) * 2], at = ScreenBuffer[(r * 80 + c) * 2 + 1];
          // A glyph in its own background's colour is sent as a blank.
          const bool unseen = (at & 15) == ((at >> 4) & 7);
          ASSERT_EQ(v.CellText(c, r), unseen ? std::string(" ") : Glyph(ch))
              << "round " << round << " at " << c << "," << r;
          ASSERT_EQ(v.CellBg(c, r), AnsiFg[(at >> 4) & 7]) << "round " << round << " at " << c << "," << r;
          if (ch == ' ' || ch == 0 || unseen) continue;  // a blank's foreground is not seen
          if (colours == 16) {
            ASSERT_EQ(v.CellFg(c, r), AnsiFg[at & 15]) << "round " << round << " at " << c << "," << r;
          } else {
            ASSERT_EQ(v.CellFg(c, r), AnsiFg[at & 7]) << "round " << round << " at " << c << "," << r;
            ASSERT_EQ(v.CellBold(c, r), (at & 8) != 0) << "round " << round << " at " << c << "," << r;
          }
        }
      int col = -1, row = -1, wc = 0, wr = 0;
      v.Cursor(col, row);
      TermCursor(wc, wr);
      ASSERT_EQ(col, wc);
      ASSERT_EQ(row, wr);
    }
  }
}

}  // namespace
