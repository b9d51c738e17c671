// Names in messages: plain ones as they are, the others in the shell's $'...' form, which
// a real shell reads back as the same bytes.
#include "base/quote.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/table_case.h"

namespace {

using namespace std::string_literals;

const TableCase<std::string, std::string> Cases[] = {
    {"plain path", "/srv/board/STRINGS.DAT", "/srv/board/STRINGS.DAT"},
    {"blank", "my board/prompts.txt", "my board/prompts.txt"},
    {"printable shell characters", "a*b;c|d&$x`y`(z)\"q\"", "a*b;c|d&$x`y`(z)\"q\""},
    {"quote alone", "it's", "it's"},
    {"backslash alone", "a\\b", "a\\b"},
    {"UTF-8 beyond ASCII kept", "\xC3\x9C" "bersicht/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x93\x81",
     "\xC3\x9C" "bersicht/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x93\x81"},
    {"empty", "", "''"},
    {"newline", "/x\ny", "$'/x\\ny'"},
    {"escape sequence and newline", "/x\x1b[2J\ny", "$'/x\\e[2J\\ny'"},
    {"tab and carriage return", "a\tb\r", "$'a\\tb\\r'"},
    {"other control bytes", "a\x01" "z\x7F", "$'a\\x01z\\x7F'"},
    {"NUL byte", "a\0z"s, "$'a\\x00z'"},
    {"C1 control as UTF-8", "\xC2\x9B" "2J", "$'\\xC2\\x9B'$'2J'"},
    {"byte that is not UTF-8", "board\xFF", "$'board\\xFF'"},
    {"hex digit after an escape starts a new quote", "a\xFF" "1f", "$'a\\xFF'$'1f'"},
    {"no new quote before a letter that is no hex digit", "a\xFFz", "$'a\\xFFz'"},
    {"cut sequence", "caf\xC3", "$'caf\\xC3'"},
    {"overlong form", "\xC0\xAF" "etc", "$'\\xC0\\xAF'$'etc'"},
    {"surrogate", "\xED\xA0\x80", "$'\\xED\\xA0\\x80'"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "$'\\xF4\\x90\\x80\\x80'"},
    {"stray continuation byte", "a\x80" "z", "$'a\\x80z'"},
    {"UTF-8 kept inside the quotes", "\xC3\xA9t\xC3\xA9\n", "$'\xC3\xA9t\xC3\xA9\\n'"},
    {"quote inside the quotes", "it's\n", "$'it\\'s\\n'"},
    {"backslash inside the quotes", "a\\b\n", "$'a\\\\b\\n'"},
    {"plain name that would read as quoted", "$'x'", "$'$\\'x\\''"},
};

TEST(QuoteName, TableOfNames) {
  for (const auto& c : Cases) {
    SCOPED_TRACE(CaseTrace(c));
    const std::string got = QuoteName(c.Input);
    EXPECT_EQ(got, c.Want);
    // Whatever the name, the message stays one line of text.
    for (char ch : got) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << static_cast<int>(b);
    }
  }
}

// What bash makes of a word: printf %s of it, the bytes it stands for.
std::string ShellWord(const std::string& word) {
  int out[2];
  if (pipe(out) != 0) return "<no pipe>";
  const std::string script = "printf %s " + word;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execlp("bash", "bash", "--norc", "--noprofile", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "<bash failed>";
}

// Pasted into a shell, a quoted name is the name again, byte for byte (bash ends a word
// at a NUL byte, which no file name holds).
TEST(QuoteName, AShellReadsTheQuotedFormBackAsTheName) {
  for (const auto& c : Cases) {
    if (c.Want.rfind("$'", 0) != 0 || c.Input.find('\0') != std::string::npos) continue;
    SCOPED_TRACE(CaseTrace(c));
    EXPECT_EQ(ShellWord(QuoteName(c.Input)), c.Input);
  }
}

}  // namespace
