// Reading VLM-STR.DAT as the editor does, noting every problem on the way.
#include "data/defs_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char EndOfFileMark = 26;

// The most of the file read at once.
constexpr size_t ReadAheadBytes = 64 * 1024;

// The file through a buffer of a fixed size: memory stays bounded however long a line or
// the file is. The buffer is as large as the file was at its open (up to ReadAheadBytes),
// and left uninitialised, so that only what the file fills is ever touched (the editor's
// resident memory counts every page).
struct DefsSource {
  int Fd = -1;                  // the open file
  std::unique_ptr<char[]> Buf;  // characters read ahead
  size_t Size = 0;              // the buffer's size
  size_t Pos = 0, End = 0; // unread characters are Buf[Pos..End)
  bool Exhausted = false;  // the physical end, a failed read or the limit was reached
  int64_t Total = 0;       // characters read so far
  bool OverLimit = false;  // the file grew past DefinitionsSizeLimit while it was read
  int ReadErrno = 0;       // the errno of a read that failed; 0 when none did
  bool SawCr = false;      // a line has ended at a CR
};

// Back to the file's start.
bool Rewind(DefsSource& s) {
  if (::lseek(s.Fd, 0, SEEK_SET) != 0) return false;
  s.Pos = s.End = 0;
  s.Exhausted = s.OverLimit = s.SawCr = false;
  s.Total = 0;
  s.ReadErrno = 0;
  return true;
}

// One line of the file.
struct DefsLine {
  bool Present;             // the file had not ended before it (a missing line reads as empty)
  char Text[HelpCapacity];  // its first Kept characters: no line keeps more
  size_t Kept;              // characters in Text
  int64_t Length;           // its whole length, the line end not counted
  int32_t StrayLf;          // 1-based column of its first LF that ends nothing; 0 when none
};

// One reading of the file, from its start.
struct DefsReading {
  const DefsReadOptions& Options;  // what the caller wants
  DefsFile& Result;                // what is found
  DefsSource& Src;                 // the file
  char LineEnd;                    // CR; LF in the second reading of a file of LF-only lines
  int32_t Lines;                   // lines read so far
  size_t KeptErrors, KeptWarnings; // findings kept in Result.Findings
  int32_t FirstLf;                 // LF-only lines: the column of the file's first LF
  int32_t MarkLine, MarkColumn;    // where an end-of-file mark ended a line; 0 when none did
  size_t TextUsed;                 // characters of Result.Text the items kept so far
  size_t TextSize;                 // the size of Result.Text
};

// The next character without taking it; -1 at the end.
int Peek(DefsSource& s) {
  if (s.Pos == s.End) {
    if (s.Exhausted) return -1;
    ssize_t n;
    do n = ::read(s.Fd, s.Buf.get(), s.Size);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      if (n < 0 && errno != EAGAIN) s.ReadErrno = errno;
      s.Exhausted = true;
      return -1;
    }
    s.Total += n;
    if (s.Total > DefinitionsSizeLimit) {
      s.OverLimit = s.Exhausted = true;
      return -1;
    }
    s.Pos = 0;
    s.End = static_cast<size_t>(n);
  }
  return static_cast<unsigned char>(s.Buf[s.Pos]);
}

bool AtEnd(DefsSource& s) {
  const int c = Peek(s);
  return c < 0 || c == EndOfFileMark;
}

// One line: up to a line end (a LF right after a CR belongs to it), the end-of-file
// mark or the end. The runs between line ends are taken whole from the buffer.
void ReadLine(DefsReading& r, DefsLine& line) {
  DefsSource& s = r.Src;
  line.Kept = 0;
  line.Length = 0;
  line.StrayLf = 0;
  line.Present = !AtEnd(s);
  if (!line.Present) return;
  ++r.Lines;
  while (Peek(s) >= 0) {
    const char* run = s.Buf.get() + s.Pos;
    const char* const end = s.Buf.get() + s.End;
    const char* stop = static_cast<const char*>(std::memchr(run, r.LineEnd, static_cast<size_t>(end - run)));
    if (!stop) stop = end;
    if (const void* mark = std::memchr(run, EndOfFileMark, static_cast<size_t>(stop - run)))
      stop = static_cast<const char*>(mark);
    const size_t length = static_cast<size_t>(stop - run);
    if (r.LineEnd == '\r' && !line.StrayLf)
      if (const void* lf = std::memchr(run, '\n', length))
        line.StrayLf = static_cast<int32_t>(line.Length + (static_cast<const char*>(lf) - run) + 1);
    const size_t take = std::min(length, HelpCapacity - line.Kept);
    std::memcpy(line.Text + line.Kept, run, take);
    line.Kept += take;
    line.Length += static_cast<int64_t>(length);
    s.Pos += length;
    if (stop == end) continue;
    if (*stop == EndOfFileMark) {
      r.MarkLine = r.Lines;
      r.MarkColumn = static_cast<int32_t>(line.Length + 1);
      return;
    }
    ++s.Pos;
    if (r.LineEnd == '\r') {
      s.SawCr = true;
      if (Peek(s) == '\n') ++s.Pos;
    }
    return;
  }
}

// Counts a finding; true when the caller is to make it and hand it to Deliver.
bool Wanted(DefsReading& r, bool isError) {
  if (r.Options.EditorOnly) return false;
  ++(isError ? r.Result.Errors : r.Result.Warnings);
  if (r.Options.OnFinding) return true;
  return (isError ? r.KeptErrors : r.KeptWarnings) < r.Options.KeepFindings;
}

DefsFinding Make(DefsProblem problem, bool isError, int32_t line, int32_t column, int32_t item, int64_t number = 0) {
  DefsFinding f{};
  f.Problem = problem;
  f.IsError = isError;
  f.Line = line;
  f.Column = column;
  f.Item = item;
  f.Number = number;
  return f;
}

void Deliver(DefsReading& r, const DefsFinding& f) {
  if (r.Options.OnFinding) {
    r.Options.OnFinding(f);
    return;
  }
  ++(f.IsError ? r.KeptErrors : r.KeptWarnings);
  r.Result.Findings.push_back(f);
}

void Note(DefsReading& r, DefsProblem problem, bool isError, int32_t line, int32_t column, int32_t item,
          int64_t number = 0) {
  if (Wanted(r, isError)) Deliver(r, Make(problem, isError, line, column, item, number));
}

std::string_view Cut(const DefsLine& line, size_t capacity) { return {line.Text, std::min(line.Kept, capacity)}; }

// Keeps a copy of text after the items' texts so far (never more than DefsTextCapacity in all,
// since no more than MaxItems items are kept).
std::string_view Keep(DefsReading& r, std::string_view text) {
  if (r.TextUsed + text.size() > r.TextSize) {
    // The file has grown since its open: room for the most the items may keep, the texts
    // kept so far moved there.
    std::unique_ptr<char[]> more = std::make_unique_for_overwrite<char[]>(DefsTextCapacity);
    std::memcpy(more.get(), r.Result.Text.get(), r.TextUsed);
    for (DefItem& item : r.Result.Items)
      for (std::string_view* v : {&item.Name, &item.Help, &item.TypeLine})
        *v = {more.get() + (v->data() - r.Result.Text.get()), v->size()};
    r.Result.Text = std::move(more);
    r.TextSize = DefsTextCapacity;
  }
  char* at = r.Result.Text.get() + r.TextUsed;
  std::memcpy(at, text.data(), text.size());
  r.TextUsed += text.size();
  return {at, text.size()};
}

// One item's three lines as the editor takes them.
struct ItemRead {
  int32_t Item;               // its number
  int32_t NameLine;           // the line of its name
  std::string_view TypeLine;  // cut to TypeLineCapacity
  bool TypeOk;                // the keyword is one of the twelve
  ItemType Type;              // valid when TypeOk
  int16_t Min, Max;           // the bounds of an Int item, else 0
};

// The findings of one item, in the order of its lines.
void NoteItem(DefsReading& r, const DefsLine (&lines)[3], const ItemRead& d) {
  const int present = lines[0].Present + lines[1].Present + lines[2].Present;
  for (int k = 0; k < present; ++k) {
    const int32_t line = d.NameLine + k;
    if (lines[k].StrayLf) Note(r, DefsProblem::StrayLf, false, line, lines[k].StrayLf, d.Item);
    if (present < 3) continue;
    if (k == 2 && !d.TypeOk && Wanted(r, true)) {
      DefsFinding f = Make(DefsProblem::UnknownType, true, line, 1, d.Item);
      if (d.TypeLine.empty()) {
        f.Problem = DefsProblem::EmptyType;
      } else if (d.TypeLine[0] == ' ') {
        f.Problem = DefsProblem::LeadingBlank;
        f.Text = d.TypeLine;
      } else {
        f.Text = d.TypeLine.substr(0, d.TypeLine.find(' '));
      }
      Deliver(r, f);
    }
    if (k == 2 && d.TypeOk && d.Type == ItemType::Int && d.Min > d.Max && Wanted(r, false)) {
      DefsFinding f =
          Make(DefsProblem::EmptyRange, false, line, static_cast<int32_t>(d.TypeLine.find(' ') + 2), d.Item);
      f.Text = d.TypeLine;
      f.Min = d.Min;
      f.Max = d.Max;
      Deliver(r, f);
    }
    const size_t cap = k == 0 ? NameCapacity : k == 1 ? HelpCapacity : TypeLineCapacity;
    if (lines[k].Length > static_cast<int64_t>(cap) && Wanted(r, false)) {
      DefsFinding f = Make(DefsProblem::TooLong, false, line, static_cast<int32_t>(cap + 1), d.Item, lines[k].Length);
      f.Which = static_cast<uint8_t>(k);
      f.Cap = cap;
      Deliver(r, f);
    }
  }
  if (present == 3) return;
  if (present == 1 && lines[0].Length == 0)
    Note(r, DefsProblem::EmptyLineAtEnd, true, d.NameLine, 0, d.Item);
  else
    Note(r, DefsProblem::Incomplete, true, d.NameLine + present - 1, 0, d.Item, present);
}

// Reads the items to the end of the file, or, for the editor, to where it stops.
// False when the file turns out to hold LF-only lines: the editor has met its one
// line (the first item), and the caller reads the file again with LF line ends.
bool ReadItems(DefsReading& r) {
  DefsFile& f = r.Result;
  DefsEditorEnd& editor = f.Editor;
  DefsLine lines[3];
  while (!AtEnd(r.Src)) {
    ItemRead d{};
    d.Item = ++f.Count;
    d.NameLine = r.Lines + 1;
    for (DefsLine& line : lines) ReadLine(r, line);
    if (r.Src.OverLimit) break;
    d.TypeLine = Cut(lines[2], TypeLineCapacity);
    d.TypeOk = FindItemType(d.TypeLine, d.Type);
    if (d.TypeOk && d.Type == ItemType::Int) ParseItemRange(d.TypeLine, d.Min, d.Max);
    if (!d.TypeOk && editor.Stop == DefsStop::None) {
      editor.Stop = DefsStop::InvalidType;
      editor.Count = f.Count;
      editor.TypeLine = d.TypeLine;
    }
    // With no CR in the file, its first line runs to the end: with a LF in it, the
    // file's lines end with LF alone.
    if (r.LineEnd == '\r' && !r.Src.SawCr && lines[0].StrayLf) {
      f.LfOnly = true;
      r.FirstLf = lines[0].StrayLf;
      if (!r.Options.EditorOnly) return false;
    }
    if (!r.Options.EditorOnly) NoteItem(r, lines, d);
    // Items past the table are counted, not kept.
    if (f.Items.size() < static_cast<size_t>(MaxItems))
      f.Items.push_back(DefItem{Keep(r, Cut(lines[0], NameCapacity)), Keep(r, Cut(lines[1], HelpCapacity)),
                                Keep(r, d.TypeLine), d.NameLine, d.TypeOk, d.Type, d.Min, d.Max});
    if (r.Options.EditorOnly && editor.Stop != DefsStop::None) return true;
  }
  if (r.Src.OverLimit) {
    if (editor.Stop == DefsStop::None) {
      editor.Stop = DefsStop::TooLarge;
      editor.Count = f.Count;
    }
    f.Opened = false;
    Note(r, DefsProblem::TooLarge, true, 0, 0, 0, DefinitionsSizeLimit);
    return true;
  }
  // A mark that cut the file short, with more after it: the place the eye cannot see.
  if (!r.Options.EditorOnly && Peek(r.Src) == EndOfFileMark && (f.Count != RequiredItems || !lines[2].Present)) {
    const bool atLineStart = r.MarkLine == 0;
    ++r.Src.Pos;
    if (Peek(r.Src) >= 0)
      Note(r, DefsProblem::EndMark, false, atLineStart ? r.Lines + 1 : r.MarkLine, atLineStart ? 1 : r.MarkColumn, 0);
  }
  if (r.Src.ReadErrno) {
    // The editor takes a failed read for the end of the file.
    f.Opened = false;
    Note(r, DefsProblem::CannotRead, true, 0, 0, 0, r.Src.ReadErrno);
  }
  if (f.Count != RequiredItems) {
    if (editor.Stop == DefsStop::None) editor.Stop = DefsStop::ItemCount;
    Note(r, DefsProblem::ItemCount, true, 0, 0, 0, f.Count);
  }
  if (editor.Stop == DefsStop::None || editor.Stop == DefsStop::ItemCount) editor.Count = f.Count;
  return true;
}

// Closes the descriptor however reading ends.
struct FdCloser {
  int Fd;  // the descriptor; -1 when none
  ~FdCloser() {
    if (Fd >= 0) ::close(Fd);
  }
};

// Refuses the file before it is read: the editor's stop and the one finding.
void Refuse(DefsReading& r, DefsStop stop, int err, DefsProblem problem, int64_t number) {
  r.Result.Editor.Stop = stop;
  r.Result.Editor.Errno = err;
  Note(r, problem, true, 0, 0, 0, number);
}

}  // namespace

DefsFile ReadDefinitions(const std::string& path, const DefsReadOptions& options) {
  DefsFile f{};
  DefsSource src;
  DefsReading r{options, f, src, '\r', 0, 0, 0, 0, 0, 0, 0, 0};
  // Non-blocking, so that opening a pipe in the file's place cannot hang.
  FdCloser fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (fd.Fd < 0) {
    const int err = errno;
    Refuse(r, err == ENOENT ? DefsStop::NotFound : DefsStop::CannotOpen, err, DefsProblem::CannotRead, err);
    return f;
  }
  struct stat st {};
  if (::fstat(fd.Fd, &st) != 0) {
    const int err = errno;
    Refuse(r, DefsStop::CannotOpen, err, DefsProblem::CannotRead, err);
    return f;
  }
  if (S_ISDIR(st.st_mode)) {
    Refuse(r, DefsStop::CannotOpen, EISDIR, DefsProblem::CannotRead, EISDIR);
    return f;
  }
  // A pipe, a device or a socket may never end.
  if (!S_ISREG(st.st_mode)) {
    Refuse(r, DefsStop::NotRegular, 0, DefsProblem::NotRegular, 0);
    return f;
  }
  if (st.st_size > DefinitionsSizeLimit) {
    Refuse(r, DefsStop::TooLarge, 0, DefsProblem::TooLarge, DefinitionsSizeLimit);
    return f;
  }
  f.Opened = true;
  f.Editor.Reading = true;
  src.Fd = fd.Fd;
  // The read-ahead as large as the file (and one more byte, so that the read which finds
  // its end needs no second round); the items' texts in one block, no larger than the file
  // or than what the items may keep; room for the items a board has: all at once, the
  // blocks left uninitialised.
  const size_t size = static_cast<size_t>(st.st_size);
  src.Size = std::min(size + 1, ReadAheadBytes);
  src.Buf = std::make_unique_for_overwrite<char[]>(src.Size);
  r.TextSize = std::min(size, DefsTextCapacity);
  f.Text = std::make_unique_for_overwrite<char[]>(r.TextSize);
  f.Items.reserve(RequiredItems);
  if (ReadItems(r)) return f;

  // LF-only lines: said once, then the file read again with LF ending its lines, so that
  // the rest of what is found reads as if they ended CR LF.
  Note(r, DefsProblem::LfOnly, true, 1, r.FirstLf, 0);
  f.Count = 0;
  f.Items.clear();
  r.TextUsed = 0;
  if (!Rewind(src)) {
    f.Opened = false;
    Note(r, DefsProblem::CannotRead, true, 0, 0, 0, errno);
    return f;
  }
  r.LineEnd = '\n';
  r.Lines = 0;
  r.MarkLine = r.MarkColumn = 0;
  ReadItems(r);
  return f;
}

std::string RecordLine(int32_t count, std::string_view message) {
  if (message.size() > 80) message = message.substr(0, 80);
  std::string line = "Record " + std::to_string(count) + ": ";
  line += message;
  return line;
}

std::string InvalidTypeMessage(std::string_view typeLine) {
  std::string message = "Invalid type: ";
  message += typeLine;
  return message;
}

std::vector<std::string> ItemCountLines(int32_t count) {
  return {std::string("Error in number of items of ") + DefinitionsFileName, "Actual  : " + std::to_string(count),
          "Expected:   " + std::to_string(RequiredItems)};
}

std::vector<std::string> DefsStopLines(const DefsEditorEnd& end) {
  const std::string file = DefinitionsFileName;
  switch (end.Stop) {
    case DefsStop::None: return {};
    case DefsStop::NotFound: return {RecordLine(end.Count, "File " + file + " not found*")};
    case DefsStop::CannotOpen: {
      // The file is there but cannot be read: the usual line, then the system's cause.
      const char* cause = ::strerrordesc_np(end.Errno);
      return {RecordLine(end.Count, "File " + file + " not found*"), cause ? cause : ""};
    }
    case DefsStop::NotRegular: return {RecordLine(end.Count, "File " + file + " is not a regular file*")};
    case DefsStop::TooLarge:
      return {RecordLine(end.Count, "File " + file + " is larger than " +
                                        std::to_string(DefinitionsSizeLimit / (1024 * 1024)) + " MiB*")};
    case DefsStop::InvalidType: return {RecordLine(end.Count, InvalidTypeMessage(end.TypeLine))};
    case DefsStop::ItemCount: return ItemCountLines(end.Count);
  }
  return {};
}
