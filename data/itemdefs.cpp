// Reading VLM-STR.DAT into the item table and binding the items to prompt slots.
#include "data/itemdefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include "screen/console.h"
#include <string>
#include <type_traits>

#include "data/numbers.h"
#include "screen/engine.h"
#include "screen/halt.h"
#include "screen/windows.h"
#include "screen/winout.h"

const char* const TypeKeywords[ItemTypeCount + 1] = {"Int",  "sstr", "mstr",   "lstr",     "Boo",  "Char",    "Baud",
                                                     "Path", "Time", "Attrib", "Usertime", "Word", "****????"};

ItemDef ItemTable[MaxItems + 1];
int32_t ItemCount = 0;

namespace {

constexpr char EndOfFileMark = 26;
constexpr size_t TypeLineCapacity = 35;

// A text file read through a fixed buffer: memory stays bounded however long
// a line or the file is.
struct DefsReaderState {
  int Fd;               // the open definitions file
  char Buf[64 * 1024];  // characters read ahead
  size_t Pos, End;      // unread characters are Buf[Pos..End)
  bool Exhausted;       // the physical end (or a read error) was reached
  int64_t Total;        // characters read so far: a file that grows while it is read stops at the limit
};
DefsReaderState Reader;

// The next character without taking it; -1 at the physical end.
int Peek() {
  if (Reader.Pos == Reader.End) {
    if (Reader.Exhausted) return -1;
    ssize_t n;
    do n = ::read(Reader.Fd, Reader.Buf, sizeof Reader.Buf);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      Reader.Exhausted = true;
      return -1;
    }
    Reader.Total += n;
    if (Reader.Total > DefinitionsSizeLimit) ReportTooLarge();
    Reader.Pos = 0;
    Reader.End = static_cast<size_t>(n);
  }
  return static_cast<unsigned char>(Reader.Buf[Reader.Pos]);
}

bool AtEnd() {
  int c = Peek();
  return c < 0 || c == EndOfFileMark;
}

// One line into `line`, cut to capacity: up to a CR (a LF right after it belongs to the
// line end), or up to the end of the file. A missing line reads as empty. The caller's
// string is reused, so that a line needs no allocation of its own.
void ReadLine(size_t capacity, std::string& line) {
  line.clear();
  while (Peek() >= 0) {
    // The run of the buffer up to a CR or the end-of-file mark is taken at once.
    const char* run = Reader.Buf + Reader.Pos;
    const char* const end = Reader.Buf + Reader.End;
    const char* stop = static_cast<const char*>(std::memchr(run, '\r', static_cast<size_t>(end - run)));
    if (!stop) stop = end;
    if (const void* mark = std::memchr(run, EndOfFileMark, static_cast<size_t>(stop - run)))
      stop = static_cast<const char*>(mark);
    const size_t length = static_cast<size_t>(stop - run);
    if (line.size() < capacity) line.append(run, std::min(length, capacity - line.size()));
    Reader.Pos += length;
    if (stop == end) continue;
    if (*stop == EndOfFileMark) break;
    ++Reader.Pos;
    if (Peek() == '\n') ++Reader.Pos;
    break;
  }
}

bool SameKeyword(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

[[noreturn]] void ReportTooLarge() {
  ReportItemError("File VLM-STR.DAT is larger than " + std::to_string(DefinitionsSizeLimit / (1024 * 1024)) + " MiB*");
}

// The file is there but cannot be read: the usual line, then the system's cause.
[[noreturn]] void ReportOpenError(int err) {
  const char* cause = ::strerrordesc_np(err);
  Con << "Record " << ItemCount << ": File VLM-STR.DAT not found*" << LineEnd << (cause ? cause : "") << LineEnd;
  Halt(ExitDefinitions);
}

[[noreturn]] void ReportItemError(std::string_view message) {
  if (message.size() > 80) message = message.substr(0, 80);
  Con << "Record " << ItemCount << ": " << message << LineEnd;
  Halt(ExitDefinitions);
}

ItemType ParseItemType(std::string_view typeLine) {
  std::string_view keyword = typeLine.substr(0, typeLine.find(' '));
  for (int t = 0; t < ItemTypeCount; ++t)
    if (SameKeyword(keyword, TypeKeywords[t])) return static_cast<ItemType>(t);
  // The line as read, with bytes that would ring or move the cursor shown as look-alikes.
  std::string shown(typeLine);
  for (char& c : shown) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  ReportItemError("Invalid type: " + shown);
}

void ParseItemRange(std::string_view typeLine, int16_t& min, int16_t& max) {
  min = -32767;
  max = 32767;
  size_t blank = typeLine.find(' ');
  if (blank == std::string_view::npos) return;
  std::string_view r = typeLine.substr(blank + 1);
  if (r.empty() || r == "-") return;
  // The stored bound is the low 16 bits of the number.
  auto bound = [](std::string_view t) { return static_cast<int16_t>(static_cast<uint16_t>(RangeNumber(t))); };
  size_t dash = r.find('-');
  if (dash == std::string_view::npos) {
    min = max = bound(r);
  } else if (dash == 0) {
    max = bound(r.substr(1));
  } else {
    min = bound(r.substr(0, dash));
    if (dash + 1 < r.size()) max = bound(r.substr(dash + 1));
  }
}

void ReadItemDefs() {
  ItemCount = 0;
  // Only entries that hold something are cleared: the rest of the table is never written,
  // so its memory is never taken (the table has room for 200 items; a file holds 80).
  static_assert(std::is_trivially_copyable_v<ItemDef>);
  static const ItemDef empty{};
  for (ItemDef& d : ItemTable)
    if (std::memcmp(&d, &empty, sizeof d) != 0) d = ItemDef{};
  // Non-blocking, so that opening a pipe in the file's place cannot hang.
  Reader.Fd = ::open(DefinitionsFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Reader.Fd < 0) {
    int err = errno;
    if (err == ENOENT) ReportItemError("File VLM-STR.DAT not found*");
    ReportOpenError(err);
  }
  struct stat st {};
  if (::fstat(Reader.Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(Reader.Fd);
    Reader.Fd = -1;
    if (err) ReportOpenError(err);
    // A pipe, a device or a socket may never end.
    ReportItemError("File VLM-STR.DAT is not a regular file*");
  }
  if (st.st_size > DefinitionsSizeLimit) {
    ::close(Reader.Fd);
    Reader.Fd = -1;
    ReportTooLarge();
  }
  Reader.Pos = Reader.End = 0;
  Reader.Exhausted = false;
  Reader.Total = 0;
  // Closes the file however reading ends (a fatal report included).
  struct CloseOnExit {
    ~CloseOnExit() {
      ::close(Reader.Fd);
      Reader.Fd = -1;
    }
  } closer;

  WinGotoXY(1, 3);
  Con << "\xFE Reading Item ";
  ItemDef overflow;  // items past the table are read and checked, but not kept
  std::string line;
  while (!AtEnd()) {
    ++ItemCount;
    WinGotoXY(16, 3);
    Con << ItemCount << " ...";
    ItemDef& item = ItemCount <= MaxItems ? ItemTable[ItemCount] : overflow;
    item = ItemDef{};
    ReadLine(35, line);
    item.Name = line;
    ReadLine(80, line);
    item.Help = line;
    ReadLine(TypeLineCapacity, line);
    item.Type = ParseItemType(line);
    if (item.Type == ItemType::Int) ParseItemRange(line, item.Min, item.Max);
  }
}

int SlotOfItem(int item) {
  if (item >= 1 && item <= 42) return item - 1;
  if (item >= 43 && item <= 76) return item + 1;
  switch (item) {
    case 77: return 42;
    case 78: return 43;
    case 79: return 78;
    case 80: return 79;
    default: return -1;
  }
}

void BindItemsToSlots() {
  AllocStringsRecord();
  for (int k = 1; k <= RequiredItems; ++k) ItemTable[k].Target = &Strings->Prompts[SlotOfItem(k)];
  if (ItemCount == RequiredItems) return;
  Con << LineEnd << "Error in number of items of VLM-STR.DAT" << LineEnd << "Actual  : " << ItemCount
            << LineEnd << "Expected:   " << RequiredItems << LineEnd;
  Halt(ExitDefinitions);
}

bool FindItemType(std::string_view typeLine, ItemType& type) {
  std::string_view keyword = typeLine.substr(0, typeLine.find(' '));
  for (int t = 0; t < ItemTypeCount; ++t)
    if (SameKeyword(keyword, TypeKeywords[t])) {
      type = static_cast<ItemType>(t);
      return true;
    }
  return false;
}
