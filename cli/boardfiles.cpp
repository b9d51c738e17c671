/*
 * Turns the definitions file into items plus a list of findings, and words the outcome of reading
 * a strings file. ReadDefinitions takes its bytes from ReadWholeFile, has SplitLines cut them into
 * lines, then walks these three at a time. A problem in the text never stops that walk: it becomes
 * a Finding, which DefinitionsUsable and ReportDefinitionErrors later go through. The strings
 * functions open nothing themselves; they build text from a StringsImage that the caller has
 * already filled.
 */
#include "cli/boardfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "cli/output.h"
#include "cli/prompttext.h"
#include "data/real6.h"
#include "screen/halt.h"

// The checks run on the opened descriptor, not on the path, so they concern the same file that is
// then read. After a failure bytes may hold the part read so far; after success error and errnum
// are left as they were.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error, int* errnum,
                   bool wait) {
  bytes.clear();
  auto fail = [&](int e, std::string why) {
    if (errnum) *errnum = e;
    error = std::move(why);
    return false;
  };
  // Non-blocking unless told to wait, so that a pipe in the file's place cannot hang the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (wait ? 0 : O_NONBLOCK));
  if (fd < 0) return fail(errno, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR, std::strerror(EISDIR));
  }
  if (!wait && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(0, "not a regular file");
  }
  // Refuses a regular file by its size before any of it is read. A file of exactly limit bytes
  // passes.
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return fail(0, "larger than " + std::to_string(limit) + " bytes");
  }
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n < 0) {
      // Saved first, because close may change errno.
      const int e = errno;
      ::close(fd);
      return fail(e, std::strerror(e));
    }
    if (n == 0) break;
    // Checked again for each block, since a pipe has no size beforehand and a file can grow while
    // it is read. With a limit of 100 and 90 bytes held, a block of 20 fails.
    if (bytes.size() + static_cast<size_t>(n) > limit) {
      ::close(fd);
      return fail(0, "larger than " + std::to_string(limit) + " bytes");
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

namespace {

// HelpCapacity must stay the largest of the three: SplitLines keeps that many characters of any
// line, and the other fields are cut from what it kept.
constexpr size_t NameCapacity = 35, HelpCapacity = 80, TypeLineCapacity = 35;

// One line of the definitions file.
struct DefsLine {
  std::string Text;  // its first 80 characters
  // Counts on past the cut, so a help line of 90 characters keeps 80 in Text and can still be
  // reported as 90 long.
  size_t Length;     // its whole length
  bool StrayLf;      // holds a line feed that ends no line
};

std::string Quoted(std::string_view cp437) { return "\"" + EncodeText(cp437) + "\""; }

std::string TypeList() {
  std::string list;
  for (int t = 0; t < ItemTypeCount; ++t) list += (t ? ", " : "") + std::string(TypeKeywords[t]);
  return list;
}

// Without lfOnly a CR ends a line and an LF right after it is swallowed; any other LF stays in the
// line as a character. So "a", CR, LF, "b", LF, "c", CR gives two lines: "a", and a second of
// length 3 with StrayLf set.
std::vector<DefsLine> SplitLines(std::string_view data, bool lfOnly) {
  std::vector<DefsLine> lines;
  DefsLine line{};
  bool open = false;  // characters since the last line end
  auto add = [&](char c) {
    if (line.Text.size() < HelpCapacity) line.Text += c;
    ++line.Length;
    open = true;
  };
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    const bool ends = lfOnly ? c == '\n' : c == '\r';
    if (!ends) {
      if (c == '\n') line.StrayLf = true;
      add(c);
      continue;
    }
    if (!lfOnly && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    lines.push_back(line);
    line = DefsLine{};
    open = false;
  }
  // A last line without a line end still counts, while a line end that closes the data opens no
  // empty line after it.
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace

DefsFile ReadDefinitions(const std::string& path) {
  DefsFile defs{};
  std::string data, error;
  if (!ReadWholeFile(path, static_cast<size_t>(DefinitionsSizeLimit), data, error)) {
    defs.Findings.push_back({true, 0, "cannot be read: " + error + "; the editor refuses it"});
    return defs;
  }
  defs.Opened = true;
  // Character 26 ends the file.
  if (size_t eof = data.find('\x1A'); eof != std::string::npos) data.resize(eof);
  // Judged after the cut at character 26, so line ends behind it play no part. A single CR before
  // it makes this false, and each LF without a CR is then a stray one.
  defs.LfOnly = data.find('\n') != std::string::npos && data.find('\r') == std::string::npos;
  if (defs.LfOnly)
    defs.Findings.push_back({true, 1,
                             "the lines end with LF alone; the editor needs CR LF line ends and reads this file "
                             "as one line (convert it with: sed -i 's/$/\\r/' " + path + ")"});
  const std::vector<DefsLine> lines = SplitLines(data, defs.LfOnly);
  const int lineCount = static_cast<int>(lines.size());
  for (int n = 0; n < lineCount; ++n)
    if (lines[n].StrayLf)
      defs.Findings.push_back({false, n + 1, "a line feed without a carriage return; the editor keeps it inside the line"});

  size_t i = 0;
  while (i < lines.size()) {
    ++defs.Count;
    const int item = defs.Count;
    DefItem d{};
    d.NameLine = static_cast<int>(i) + 1;
    // From 1 to 3, and below 3 only in the last round. As i advances by this number, the loop
    // always ends.
    const size_t present = std::min<size_t>(3, lines.size() - i);
    auto text = [&](size_t k, size_t cap) { return k < present ? lines[i + k].Text.substr(0, cap) : std::string(); };
    d.Name = text(0, NameCapacity);
    d.Help = text(1, HelpCapacity);
    d.TypeLine = text(2, TypeLineCapacity);
    const std::string where = "item " + std::to_string(item);
    if (present < 3) {
      if (present == 1 && lines[i].Length == 0)
        defs.Findings.push_back({true, d.NameLine,
                                 "an empty line after the last item; the editor reads it as " + where +
                                     " without a type and refuses it"});
      else
        defs.Findings.push_back({true, lineCount,
                                 where + " is incomplete: the file ends after its " +
                                     (present == 1 ? "name line" : "help line") + " (an item is three lines)"});
    } else {
      const int typeLine = d.NameLine + 2;
      d.TypeOk = FindItemType(d.TypeLine, d.Type);
      if (!d.TypeOk) {
        std::string why;
        // The order matters: the empty line is ruled out before its first character is looked at,
        // and a leading blank before the cut at the first blank, which would leave an empty word
        // to quote.
        if (d.TypeLine.empty())
          why = where + ": the type line is empty";
        else if (d.TypeLine[0] == ' ')
          why = where + ": the type line " + Quoted(d.TypeLine) + " begins with a blank";
        else
          why = where + ": unknown type " + Quoted(d.TypeLine.substr(0, d.TypeLine.find(' ')));
        defs.Findings.push_back({true, typeLine, why + " (the types are " + TypeList() + ")"});
      } else if (d.Type == ItemType::Int) {
        int16_t min = 0, max = 0;
        ParseItemRange(d.TypeLine, min, max);
        if (min > max)
          defs.Findings.push_back({false, typeLine,
                                   where + ": the range of " + Quoted(d.TypeLine) + " reads as " +
                                       std::to_string(min) + " to " + std::to_string(max) + ", which no number meets"});
      }
      // Indexes all three lines of the item, which is valid only in this branch, where present is
      // 3.
      const struct {
        size_t Line, Cap;
        const char* What;
      } caps[] = {{0, NameCapacity, "name"}, {1, HelpCapacity, "help line"}, {2, TypeLineCapacity, "type line"}};
      for (const auto& c : caps)
        if (lines[i + c.Line].Length > c.Cap)
          defs.Findings.push_back({false, d.NameLine + static_cast<int>(c.Line),
                                   where + ": the " + c.What + " has " + std::to_string(lines[i + c.Line].Length) +
                                       " characters; the editor keeps the first " + std::to_string(c.Cap)});
    }
    // An incomplete item is kept too, with TypeOk false and empty text for its missing lines.
    if (defs.Items.size() < static_cast<size_t>(MaxItems)) defs.Items.push_back(d);
    i += present;
  }
  // Incomplete items count as well: seven lines make three items.
  if (defs.Count != RequiredItems)
    defs.Findings.push_back({true, 0,
                             std::to_string(defs.Count) + (defs.Count == 1 ? " item" : " items") +
                                 "; the editor needs exactly " + std::to_string(RequiredItems)});
  // In the order of the lines; what belongs to the whole file last.
  std::stable_sort(defs.Findings.begin(), defs.Findings.end(), [](const Finding& a, const Finding& b) {
    return (a.Line ? a.Line : INT_MAX) < (b.Line ? b.Line : INT_MAX);
  });
  return defs;
}

// Warnings do not count. A file that could not be read is unusable too, as that failure is itself
// an error finding.
bool DefinitionsUsable(const DefsFile& defs) {
  for (const Finding& f : defs.Findings)
    if (f.IsError) return false;
  return true;
}

// For a file that DefinitionsUsable turned down: the closing line says that it has errors even if
// the loop printed none.
void ReportDefinitionErrors(const DefsFile& defs, const std::string& path) {
  for (const Finding& f : defs.Findings) {
    if (!f.IsError) continue;
    Err << path;
    if (f.Line > 0) Err << ':' << f.Line;
    Err << ": " << f.Message << '\n';
  }
  Err << "vlmstr: " << path << " has errors; see vlmstr check\n";
}

std::string StringsVersionMismatch(const StringsImage& image) {
  std::string v = RealToSci17(image.Record.Version), c = RealToSci17(CurrentVersion);
  if (!v.empty() && v[0] == ' ') v.erase(0, 1);
  if (!c.empty() && c[0] == ' ') c.erase(0, 1);
  // The version takes the first six bytes of the file, so a shorter one gets its size added to
  // explain the odd number.
  const off_t size = image.Read.Size;
  const std::string file = " (a file of " + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
  return "version " + v + (size < 6 ? file : "") + ", not the current " + c;
}

std::string StringsUnreadable(const StringsOutcome& read) {
  return read.Where.empty() ? read.Reason : QuoteName(read.Where) + ": " + read.Reason;
}

// WriteError is tested before Missing, so when both are set the message is about opening, not
// about a file not found.
std::string StringsReadMessage(const std::string& path, const StringsImage& image) {
  const StringsOutcome& read = image.Read;
  switch (read.Exit) {
    case ExitVersion: return QuoteName(path) + ": " + StringsVersionMismatch(image);
    case ExitNoStrings:
    case ExitFileError:
      // The session's open, refused: a file to be saved must be opened for writing too.
      if (read.WriteError) return QuoteName(path) + ": cannot be opened for reading and writing: " + read.Reason;
      return QuoteName(path) + (read.Missing ? ": not found" : ": cannot be read: " + StringsUnreadable(read));
    case ExitUnsafeLink:
      return "Link " + QuoteName(read.Link) + " belongs to uid " + std::to_string(read.LinkOwner) + ": not followed.";
    default: break;
  }
  // The lock held by another: the editor's own line.
  std::string line = read.Message;
  // The message may span several lines, but the caller reports just one.
  for (char& c : line)
    if (c == '\n') c = ' ';
  return line;
}
