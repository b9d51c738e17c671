#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "base/keysource.h"
#include "input/keyboard.h"
#include "tests/input/input_fixture.h"
#include "tests/support/halt_catch.h"

namespace {

using KeyboardTest = InputFixture;

TEST_F(KeyboardTest, KeyCodeIsCharacterOrScanPlus128) {
  struct Case {
    KeyPress Key;
    KeyCode Code;
  };
  // The character wins whenever it is not 0, whatever the scan. With character 0, scan 59 gives
  // 128 + 59 = 187.
  const Case cases[] = {
      {{13, 28}, 13},  {{27, 1}, 27},  {{'a', 30}, 'a'}, {{0x82, 0}, 0x82}, {{255, 0}, 255},
      {{0, 59}, 187},  {{0, 68}, 196}, {{0, 71}, 199},   {{0, 72}, 200},    {{0, 73}, 201},
      {{0, 75}, 203},  {{0, 77}, 205}, {{0, 79}, 207},   {{0, 80}, 208},    {{0, 81}, 209},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Code));
    EXPECT_EQ(KeyCodeOf(c.Key), c.Code);
  }
}

TEST_F(KeyboardTest, LookingLeavesTheKeyTakingRemovesIt) {
  EXPECT_EQ(PollKeyCode(), NoKey);  // nothing waiting: at once
  PushScript("{F10}x");
  EXPECT_EQ(PollKeyCode(), 196);
  EXPECT_EQ(WaitKeyCode(), 196);
  // F10 and x: neither look above took F10.
  EXPECT_EQ(KeysWaiting(), 2u);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKeyCode(), 196);
  EXPECT_EQ(PeekKey().Char, 'x');
  EXPECT_EQ(TakeKey().Char, 'x');
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(PollKeyCode(), NoKey);
}

TEST_F(KeyboardTest, WaitingCharacter255IsNotNoKey) {
  PushKey({255, 0});
  EXPECT_EQ(WaitKeyCode(), 255);
  EXPECT_EQ(KeysWaiting(), 1u);
  EXPECT_EQ(ReadKeyCode(), 255);
}

TEST_F(KeyboardTest, PushKeyCodeSplitsCharacterAndScan) {
  // 200 comes back as scan 200 - 128 = 72, yet 255 stays a character, so being above 128 does not
  // by itself make a code a scan.
  PushKeyCode(200);
  PushKeyCode('q');
  PushKeyCode(255);
  KeyPress up = TakeKey();
  EXPECT_EQ(up.Char, 0);
  EXPECT_EQ(up.Scan, 72);
  EXPECT_EQ(TakeKey().Char, 'q');
  EXPECT_EQ(TakeKey().Char, 255);
}

// Pasted characters are the line editor's alone: the KeyCode reads drop those in front of
// the next typed key, and a paste with no key behind it leaves nothing to read.
TEST_F(KeyboardTest, KeyCodeReadsSeeTypedKeysOnly) {
  PushScript("{Paste}ab{/Paste}{Down}{Paste}y{/Paste}x");
  // These are a, b, Down, y and x; the paste marks do not count.
  EXPECT_EQ(KeysWaiting(), 5u);
  EXPECT_EQ(PollKeyCode(), 208);
  // The poll dropped a and b for good but left Down, with y and x behind it.
  EXPECT_EQ(KeysWaiting(), 3u);
  EXPECT_EQ(ReadKeyCode(), 208);
  EXPECT_EQ(WaitKeyCode(), 'x');
  EXPECT_EQ(ReadKeyCode(), 'x');
  PushScript("{Paste}z{/Paste}");
  EXPECT_EQ(PollKeyCode(), NoKey);
  EXPECT_EQ(KeysWaiting(), 0u);

  // The line editor's reads take them in order.
  PushScript("{Paste}q{/Paste}{Enter}");
  EXPECT_TRUE(KeyPressed());
  KeyPress k = TakeKey();
  EXPECT_TRUE(k.Pasted);
  EXPECT_EQ(k.Char, 'q');
  EXPECT_EQ(ReadKeyCode(), 13);

  // The plus turns each lambda into a plain function pointer; without it the list would have no
  // common element type.
  for (auto read : {+[] { WaitKeyCode(); }, +[] { ReadKeyCode(); }}) {
    PushScript("{Paste}abc{/Paste}");
    try {
      read();
      ADD_FAILURE() << "a pasted character was read as a key";
    } catch (const HaltCalled& h) {
      EXPECT_EQ(h.Code, KeysExhaustedExit);
    }
  }
}

TEST_F(KeyboardTest, BlockingReadWithNothingToComeEnds) {
  for (auto read : {+[] { WaitKeyCode(); }, +[] { ReadKeyCode(); }, +[] { PeekKey(); }}) {
    try {
      read();
      ADD_FAILURE() << "returned without a key";
    } catch (const HaltCalled& h) {
      EXPECT_EQ(h.Code, KeysExhaustedExit);
    }
  }
}

// A key source that hands out its presses two at a time and notes how long it was asked to wait.
struct ScriptedSource {
  std::deque<KeyPress> Coming;
  std::vector<int> Waits;
};
ScriptedSource Source;

size_t FetchScripted(KeyPress* out, size_t max, int timeoutMs) {
  Source.Waits.push_back(timeoutMs);
  size_t n = 0;
  for (; n < max && n < 2 && !Source.Coming.empty(); ++n) {
    out[n] = Source.Coming.front();
    Source.Coming.pop_front();
  }
  return n;
}

struct KeySourceTest : KeyboardTest {
  void SetUp() override {
    KeyboardTest::SetUp();
    Source = {};
    KeySource = &FetchScripted;
  }
  void TearDown() override {
    KeySource = nullptr;
    KeyboardTest::TearDown();
  }
};

// The looks ask the source without waiting; a read with nothing waiting asks without
// waiting first, then waits for ever, and a source that answers nothing then ends the run.
TEST_F(KeySourceTest, PressesComeInOrderLooksNeverWait) {
  Source.Coming = {{0, ScanDown}, {'x', 0}, {0, ScanF10}};
  EXPECT_EQ(PollKeyCode(), 208);
  EXPECT_EQ(Source.Waits, std::vector<int>{0});
  EXPECT_EQ(ReadKeyCode(), 208);
  EXPECT_EQ(ReadKeyCode(), 'x');
  EXPECT_EQ(ReadKeyCode(), 196);
  EXPECT_EQ(Source.Waits, (std::vector<int>{0, 0}));

  Source.Waits.clear();
  EXPECT_EQ(PollKeyCode(), NoKey);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(Source.Waits, (std::vector<int>{0, 0}));
  Source.Waits.clear();
  try {
    ReadKeyCode();
    ADD_FAILURE() << "returned without a key";
  } catch (const HaltCalled& h) {
    EXPECT_EQ(h.Code, KeysExhaustedExit);
  }
  EXPECT_EQ(Source.Waits, (std::vector<int>{0, -1}));
}

}  // namespace
