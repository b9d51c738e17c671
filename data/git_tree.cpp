/*
 * Looks for a .git entry from the current directory up to the root, and builds the texts that tell
 * a user how to bring CR LF line ends back. The message takes its attribute line and its shell
 * command from the functions that make them, so a change there shows in it too. A separate
 * function turns a path into one shell word.
 */
#include "data/git_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/quote.h"

bool InGitWorkTree() {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return false;
  std::string dir = buf;
  for (;;) {
    struct stat st {};
    if (::stat((dir == "/" ? std::string("/.git") : dir + "/.git").c_str(), &st) == 0) return true;
    if (dir == "/" || dir.empty()) return false;
    const size_t slash = dir.rfind('/');
    // Cutting at slash 0 would leave an empty name; "/home" becomes "/" instead, so the root is
    // looked at too before the loop ends.
    dir = slash == 0 ? "/" : dir.substr(0, slash);
  }
}

std::string KeepBytesAttribute(const std::string& file) { return file + " -text"; }

std::string RestoreCrLfCommand(const std::string& file) {
  return "sed -i 's/$/\\r/' " + file + " && git add --renormalize " + file;
}

std::vector<std::string> GitLineEndLines(const std::string& file) {
  return {file + "'s lines end with LF alone: in this git work tree, git's line-end",
          "conversion (a text attribute such as \"* text=auto\", or core.autocrlf) is the",
          "likely cause. Add \"" + KeepBytesAttribute(file) + "\" at the end of .gitattributes, then run",
          "  " + RestoreCrLfCommand(file),
          "and commit: a fresh clone then has the CR LF line ends."};
}

std::string ShellWord(const std::string& path) {
  const std::string shown = QuoteName(path);
  // QuoteName's own quoting is a shell word already.
  if (shown.rfind("$'", 0) == 0 || shown == "''") return shown;
  auto literal = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 ||
           std::string_view("_./-+:@%,=").find(static_cast<char>(c)) != std::string_view::npos;
  };
  bool plain = true;
  for (unsigned char c : path) plain = plain && literal(c);
  if (plain && path.front() != '~') return path;
  std::string word = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped and
  // reopens them: it's becomes 'it'\''s'.
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}
