// Real key sequences through a pseudo-terminal and a terminal emulator into keyecho,
// which logs the PC key presses the terminal layer decodes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/pty/ptyprogram.h"
#include "tests/support/scratch.h"

namespace {

#define ESC "\x1b"

// The program under test: from the build, or from VLM_KEYECHO when the build has none.
std::string KeyEchoPath() {
#ifdef KEYECHO_PATH
  return KEYECHO_PATH;
#else
  const char* env = getenv("VLM_KEYECHO");
  return env ? env : "";
#endif
}

// Ctrl+] ends keyecho, so every key of the table can be sent.
const char* const EndKeyChar = "29";

struct Press {
  int Char, Scan;
  bool Pasted = false;
};

// How a step reaches the terminal: a key or character typed into the emulator,
// or raw bytes as another terminal would send them.
struct Step {
  const char* Name;
  enum { Key, Char, Raw } How;
  int Code;               // VTermKey for Key, code point for Char
  VTermModifier Mod;
  std::string Bytes;      // for Raw
  std::vector<Press> Want;
};

Step K(const char* name, int key, VTermModifier mod, std::vector<Press> want) {
  return {name, Step::Key, key, mod, "", std::move(want)};
}
Step C(const char* name, uint32_t cp, VTermModifier mod, std::vector<Press> want) {
  return {name, Step::Char, static_cast<int>(cp), mod, "", std::move(want)};
}
Step R(const char* name, std::string bytes, std::vector<Press> want) {
  return {name, Step::Raw, 0, VTERM_MOD_NONE, std::move(bytes), std::move(want)};
}

const VTermModifier None = VTERM_MOD_NONE, Ctrl = VTERM_MOD_CTRL, Alt = VTERM_MOD_ALT;

std::vector<Step> Steps() {
  return {
      K("Enter", VTERM_KEY_ENTER, None, {{13, 0}}),
      K("Esc", VTERM_KEY_ESCAPE, None, {{27, 0}}),
      K("Backspace", VTERM_KEY_BACKSPACE, None, {{8, 0}}),
      K("Ctrl+Backspace", VTERM_KEY_BACKSPACE, Ctrl, {{127, 0}}),
      R("Ctrl+Backspace as BS", "\x08", {{127, 0}}),
      C("Ctrl+T", 't', Ctrl, {{20, 0}}),
      C("a", 'a', None, {{97, 0}}),
      K("F1", VTERM_KEY_FUNCTION(1), None, {{0, 59}}),
      K("F2", VTERM_KEY_FUNCTION(2), None, {{0, 60}}),
      K("F3", VTERM_KEY_FUNCTION(3), None, {{0, 61}}),
      K("F4", VTERM_KEY_FUNCTION(4), None, {{0, 62}}),
      K("F5", VTERM_KEY_FUNCTION(5), None, {{0, 63}}),
      K("F6", VTERM_KEY_FUNCTION(6), None, {{0, 64}}),
      K("F7", VTERM_KEY_FUNCTION(7), None, {{0, 65}}),
      K("F8", VTERM_KEY_FUNCTION(8), None, {{0, 66}}),
      K("F9", VTERM_KEY_FUNCTION(9), None, {{0, 67}}),
      K("F10", VTERM_KEY_FUNCTION(10), None, {{0, 68}}),
      K("Home", VTERM_KEY_HOME, None, {{0, 71}}),
      K("End", VTERM_KEY_END, None, {{0, 79}}),
      K("PgUp", VTERM_KEY_PAGEUP, None, {{0, 73}}),
      K("PgDn", VTERM_KEY_PAGEDOWN, None, {{0, 81}}),
      K("Up", VTERM_KEY_UP, None, {{0, 72}}),
      K("Down", VTERM_KEY_DOWN, None, {{0, 80}}),
      K("Left", VTERM_KEY_LEFT, None, {{0, 75}}),
      K("Right", VTERM_KEY_RIGHT, None, {{0, 77}}),
      K("Ins", VTERM_KEY_INS, None, {{0, 82}}),
      K("Del", VTERM_KEY_DEL, None, {{0, 83}}),
      K("Ctrl+Left", VTERM_KEY_LEFT, Ctrl, {{0, 115}}),
      K("Ctrl+Right", VTERM_KEY_RIGHT, Ctrl, {{0, 116}}),
      K("Ctrl+End", VTERM_KEY_END, Ctrl, {{0, 117}}),
      // the forms of tmux/screen, the Linux console and rxvt
      R("Home tmux", ESC "[1~", {{0, 71}}),
      R("End tmux", ESC "[4~", {{0, 79}}),
      R("F1 Linux console", ESC "[[A", {{0, 59}}),
      R("F5 Linux console", ESC "[[E", {{0, 63}}),
      R("Ctrl+End rxvt", ESC "[8^", {{0, 117}}),
      R("Enter CSI-u", ESC "[13u", {{13, 0}}),
      C("Alt+x", 'x', Alt, {{0, 45}}),
      C("e acute", 0xE9, None, {{0x82, 0}}),
      C("black square", 0x25A0, None, {{0xFE, 0}}),
      C("light shade", 0x2591, None, {{0xB0, 0}}),
      R("euro sign has no code", "\xe2\x82\xac" "z", {{122, 0}}),
      R("unknown sequence", ESC "[99~" "k", {{107, 0}}),
      // a paste is text: line ends in it are blanks, keys in it are no keys
      R("bracketed paste", ESC "[200~p\r\nq" ESC "[21~" ESC "\x1d" ESC "[201~",
        {{112, 0, true}, {32, 0, true}, {113, 0, true}, {91, 0, true}, {50, 0, true}, {49, 0, true}, {126, 0, true}}),
      R("keys after a paste", "\r", {{13, 0}}),
  };
}

std::vector<Press> ReadLog(const std::string& path) {
  std::vector<Press> got;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    Press p;
    char mark = 0;
    int n = std::sscanf(line.c_str(), "%d %d %c", &p.Char, &p.Scan, &mark);
    if (n < 2) break;  // a line still being written
    p.Pasted = n == 3 && mark == 'p';
    got.push_back(p);
  }
  return got;
}

std::string Show(const std::vector<Press>& keys, size_t from = 0) {
  std::string s;
  for (size_t i = from; i < keys.size(); ++i)
    s += "(" + std::to_string(keys[i].Char) + "," + std::to_string(keys[i].Scan) + (keys[i].Pasted ? ",p" : "") + ")";
  return s;
}

void SendStep(PtyProgram& p, const Step& s) {
  switch (s.How) {
    case Step::Key: p.SendKey(static_cast<VTermKey>(s.Code), s.Mod); break;
    case Step::Char: p.SendChar(static_cast<uint32_t>(s.Code), s.Mod); break;
    case Step::Raw: p.Send(s.Bytes); break;
  }
}

TEST(KeysE2e, PcCodesArriveUnderEachTerm) {
  std::string program = KeyEchoPath();
  if (program.empty()) GTEST_SKIP() << "keyecho is not built (set VLM_KEYECHO to its path)";
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    ScratchDir dir("vlm-keys");
    std::string log = dir / "keys.log";

    PtyProgram p;
    PtyOptions o;
    o.Argv = {program, log, EndKeyChar, "0"};
    o.Term = term;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitForText("keyecho ready")) << p.View.Dump();

    std::vector<Press> want;
    for (const Step& s : Steps()) {
      size_t before = want.size();
      want.insert(want.end(), s.Want.begin(), s.Want.end());
      SendStep(p, s);
      // each step is sent once the one before has arrived, so no two run together
      p.WaitFor([&] { return ReadLog(log).size() >= want.size(); });
      std::vector<Press> got = ReadLog(log);
      EXPECT_EQ(Show(got, before), Show(want, before)) << s.Name;
      if (got.size() != want.size()) break;  // out of step: the rest would only repeat it
    }
    p.Send("\x1d");  // Ctrl+]
    EXPECT_TRUE(p.WaitExit()) << p.View.Dump();
    EXPECT_EQ(p.ExitCode(), 0);
    want.push_back({29, 0});
    EXPECT_EQ(Show(ReadLog(log)), Show(want));
  }
}

}  // namespace
