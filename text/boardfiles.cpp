/*
 * Loads whole files under a size limit and turns the findings on the two data files into the
 * wording commands print. Both readers share one loop, which enforces the limit while bytes
 * arrive, so it also holds for pipes, whose length is unknown beforehand. The wording functions
 * build strings from results already filled in by the data readers; ReportDefinitionErrors alone
 * writes, to Err, joining place and text for each error. Names of files go through QuoteName in
 * places and reports, while commands offered for fixing line ends take the path as given.
 */
#include "text/boardfiles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/output.h"
#include "text/prompttext.h"
#include "data/git_tree.h"
#include "data/real6.h"
#include "data/sample_defs.h"
#include "base/exit_codes.h"

namespace {

std::string TooLarge(size_t limit) { return "larger than " + std::to_string(limit) + " bytes"; }

// Reads fd to its end into bytes, as cat does: a pipe or a socket until its writer closes
// it, waiting also where the descriptor was handed over non-blocking. False with error set
// when a read fails or the bytes come to more than limit.
bool ReadToEnd(int fd, size_t limit, std::string& bytes, std::string& error) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Sleeps without a timeout until the descriptor has input or its writer is gone, instead of
      // spinning on EAGAIN. If poll itself fails for a reason other than EINTR, control falls to
      // the branch below, which then reports poll's errno.
      pollfd in{fd, POLLIN, 0};
      if (::poll(&in, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    // Checked before appending, so bytes never grows past limit. With a limit of 10, a file of
    // exactly 10 bytes passes and an eleventh byte fails. After a failure bytes still holds what
    // earlier reads brought, so callers must go by the result.
    if (bytes.size() + static_cast<size_t>(n) > limit) {
      error = TooLarge(limit);
      return false;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The size from fstat only lets an oversized regular file be refused before reading it. For a
  // pipe it says nothing, and a regular file may grow meanwhile, so ReadToEnd counts again.
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    error = std::strerror(EISDIR);
  else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit)
    error = TooLarge(limit);
  else
    ok = ReadToEnd(fd, limit, bytes, error);
  ::close(fd);
  return ok;
}

bool ReadStandardInput(size_t limit, std::string& bytes, std::string& error) {
  bytes.clear();
  struct stat st {};
  // A failing fstat is not reported here: the read that follows meets the descriptor itself and
  // gives its own reason. Descriptor 0 is left open, as it belongs to the process.
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  return ReadToEnd(STDIN_FILENO, limit, bytes, error);
}

namespace {

std::string Quoted(std::string_view cp437) { return "\"" + EncodeText(cp437) + "\""; }

std::string TypeList() {
  std::string list;
  for (int t = 0; t < ItemTypeCount; ++t) list += (t ? ", " : "") + std::string(TypeKeywords[t]);
  return list;
}

}  // namespace

// The meaning of f.Number depends on f.Problem: an errno for CannotRead, the byte limit for
// TooLarge, the lines present of the last item for Incomplete, a length for TooLong and a count
// for ItemCount. A new problem needs its own case here, or its text comes out empty.
std::string DefinitionFindingText(const DefsFinding& f, const std::string& path) {
  const std::string item = "item " + std::to_string(f.Item);
  const std::string types = " (the types are " + TypeList() + ")";
  switch (f.Problem) {
    case DefsProblem::CannotRead:
      return "cannot be read: " + std::string(std::strerror(static_cast<int>(f.Number))) + "; the editor refuses it" +
             (f.Number == ENOENT ? ". " + SampleDefinitionsHint() : "");
    case DefsProblem::NotRegular: return "cannot be read: not a regular file; the editor refuses it";
    case DefsProblem::TooLarge:
      return "cannot be read: " + TooLarge(static_cast<size_t>(f.Number)) + "; the editor refuses it";
    case DefsProblem::LfOnly:
      // In a git work tree git's own conversion is the likely cause, and converting the
      // file alone would not last past the next clone.
      if (InGitWorkTree())
        return "the lines end with LF alone; the editor needs CR LF line ends and reads this file as one line. "
               "In this git work tree git's line-end conversion (a text attribute such as \"* text=auto\", or "
               "core.autocrlf) is the likely cause: add \"" + KeepBytesAttribute(path) +
               "\" at the end of .gitattributes, then run " + RestoreCrLfCommand(path) + " and commit";
      return "the lines end with LF alone; the editor needs CR LF line ends and reads this file as one line "
             "(convert it with: sed -i 's/$/\\r/' " + path + ")";
    case DefsProblem::StrayLf: return "a line feed without a carriage return; the editor keeps it inside the line";
    case DefsProblem::EmptyLineAtEnd:
      return "an empty line after the last item; the editor reads it as " + item + " without a type and refuses it";
    case DefsProblem::Incomplete:
      return item + " is incomplete: the file ends after its " + (f.Number == 1 ? "name line" : "help line") +
             " (an item is three lines)";
    case DefsProblem::EmptyType: return item + ": the type line is empty" + types;
    case DefsProblem::LeadingBlank: return item + ": the type line " + Quoted(f.Text) + " begins with a blank" + types;
    case DefsProblem::UnknownType: return item + ": unknown type " + Quoted(f.Text) + types;
    case DefsProblem::EmptyRange:
      return item + ": the range of " + Quoted(f.Text) + " reads as " + std::to_string(f.Min) + " to " +
             std::to_string(f.Max) + ", which no number meets";
    case DefsProblem::TooLong: {
      // Indexed by f.Which: 0 is the name, 1 the help line, 2 the type line.
      static const char* const what[] = {"name", "help line", "type line"};
      return item + ": the " + what[f.Which % 3] + " has " + std::to_string(f.Number) +
             " characters; the editor keeps the first " + std::to_string(f.Cap);
    }
    case DefsProblem::EndMark:
      return "an end-of-file mark (character 26); the editor reads nothing after it";
    case DefsProblem::ItemCount:
      return std::to_string(f.Number) + (f.Number == 1 ? " item" : " items") + "; the editor needs exactly " +
             std::to_string(RequiredItems);
  }
  return "";
}

std::string DefinitionFindingPlace(const DefsFinding& f, const std::string& path) {
  std::string place = QuoteName(path);
  if (f.Line > 0) place += ":" + std::to_string(f.Line);
  // The column only where it points at what the eye cannot see on the line.
  if ((f.Problem == DefsProblem::StrayLf || f.Problem == DefsProblem::EndMark) && f.Column > 0)
    place += ":" + std::to_string(f.Column);
  return place;
}

std::string MoreFindingsLine(int64_t more, bool errors) {
  return "... and " + std::to_string(more) + " more " + (errors ? "error" : "warning") + (more == 1 ? "" : "s");
}

bool DefinitionsUsable(const DefsFile& defs) { return defs.Errors == 0; }

void ReportDefinitionErrors(const DefsFile& defs, const std::string& path) {
  int64_t listed = 0;
  for (const DefsFinding& f : defs.Findings) {
    if (!f.IsError) continue;
    Err << DefinitionFindingPlace(f, path) << ": " << DefinitionFindingText(f, path) << '\n';
    ++listed;
  }
  // Errors counts every error found, while Findings may hold fewer: with 25 errors and 20 of them
  // kept, this adds "... and 5 more errors".
  if (defs.Errors > listed) Err << MoreFindingsLine(defs.Errors - listed, true) << '\n';
  Err << "vlmstr: " << QuoteName(path) << " has errors; see vlmstr check\n";
}

std::string StringsVersionMismatch(const StringsImage& image) {
  std::string v = RealToSci17(image.Record.Version), c = RealToSci17(CurrentVersion);
  // A blank in front of the formatted number is dropped, so that the sentence does not show two
  // blanks after "version".
  if (!v.empty() && v[0] == ' ') v.erase(0, 1);
  if (!c.empty() && c[0] == ' ') c.erase(0, 1);
  const off_t size = image.Read.Size;
  const std::string file = " (a file of " + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
  if (IsNotAStringsFile(image.Record, size))
    return "not a STRINGS.DAT (a file of " + std::to_string(size) + " bytes; a STRINGS.DAT has " +
           std::to_string(sizeof(StringsRecord)) + ")";
  // A version takes six bytes, so for a shorter file the number shown was not fully read from it;
  // the size is added to explain that.
  return "version " + v + (size < 6 ? file : "") + ", not the current " + c;
}

std::string StringsUnreadable(const StringsOutcome& read) {
  return read.Where.empty() ? read.Reason : QuoteName(read.Where) + ": " + read.Reason;
}

std::string StringsReadMessage(const std::string& path, const StringsImage& image) {
  const StringsOutcome& read = image.Read;
  switch (read.Exit) {
    case ExitVersion: return QuoteName(path) + ": " + StringsVersionMismatch(image);
    case ExitNoStrings:
    // WriteError is tested before Missing, so a refused open for writing is worded as such and not
    // as a plain read failure.
    case ExitFileError:
      // The session's open, refused: a file to be saved must be opened for writing too.
      if (read.WriteError) return QuoteName(path) + ": cannot be opened for reading and writing: " + read.Reason;
      return QuoteName(path) + (read.Missing ? ": not found" : ": cannot be read: " + StringsUnreadable(read));
    default: break;
  }
  // A link of another user, the lock held by another: the editor's own line.
  std::string line = read.Message;
  // The message may span several lines; line feeds become blanks because a command reports one
  // line.
  for (char& c : line)
    if (c == '\n') c = ' ';
  return line;
}
