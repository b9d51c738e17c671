/*
 * Merges two records slot by slot against an optional base, and carries the conflicts as bytes
 * behind the merged record. The slot numbers the merge collects go to the trailer writer, which
 * stores the sides of each; the reader takes the same layout apart again, and the file function
 * feeds it what follows a record on disk. The word builders then turn those conflicts into item
 * numbers for a one-line notice. Writer and reader share one entry size, so a change of layout has
 * to be made in both.
 */
#include "data/merge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/itemdefs.h"

bool MergeStrings(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs,
                  MergeResult& result) {
  auto sameVersion = [](const StringsRecord& a, const StringsRecord& b) {
    return std::memcmp(a.Version, b.Version, sizeof a.Version) == 0;
  };
  if (!sameVersion(ours, theirs) || (base && !sameVersion(*base, ours))) return false;
  // Starting from ours whole means that only a slot taken from theirs needs copying below; Same,
  // Ours and Conflict leave the record as it is.
  std::memcpy(&result.Record, &ours, sizeof ours);
  result.ConflictSlots.clear();
  for (int k = 0; k < PromptCount; ++k) {
    const std::string_view o = ours.Prompts[k].View(), t = theirs.Prompts[k].View();
    SlotMerge& got = result.Slots[k];
    if (o == t) {
      got = SlotMerge::Same;
    } else if (base && base->Prompts[k].View() == o) {
      got = SlotMerge::Theirs;
      std::memcpy(&result.Record.Prompts[k], &theirs.Prompts[k], sizeof(PromptSlot));
    } else if (base && base->Prompts[k].View() == t) {
      got = SlotMerge::Ours;
    } else {
      got = SlotMerge::Conflict;
      result.ConflictSlots.push_back(k);
    }
  }
  return true;
}

namespace {
// The slot number, the base flag and three slots: with 81-byte slots an entry takes 2 + 3 * 81 =
// 245 bytes.
constexpr size_t EntrySize = 2 + 3 * sizeof(PromptSlot);

void PutSlot(std::string& out, const PromptSlot& slot) {
  out.append(reinterpret_cast<const char*>(&slot), sizeof slot);
}
}  // namespace

std::string ConflictTrailer(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs,
                            const std::vector<int>& slots) {
  if (slots.empty()) return "";
  std::string out(ConflictMark);
  out += static_cast<char>(slots.size());
  // Without a base a zeroed slot fills its place, so every entry keeps the same size and the
  // reader can find entry i by multiplication.
  static const PromptSlot empty{};
  for (int k : slots) {
    out += static_cast<char>(k);
    out += static_cast<char>(base ? 1 : 0);
    PutSlot(out, base ? base->Prompts[k] : empty);
    PutSlot(out, ours.Prompts[k]);
    PutSlot(out, theirs.Prompts[k]);
  }
  return out;
}

bool ReadConflictTrailer(std::string_view after, std::vector<SlotConflict>& conflicts) {
  conflicts.clear();
  if (after.substr(0, ConflictMark.size()) != ConflictMark || after.size() <= ConflictMark.size()) return false;
  after.remove_prefix(ConflictMark.size());
  const size_t n = static_cast<uint8_t>(after[0]);
  // The length must match exactly: two conflicts need 1 + 2 * 245 = 491 bytes from the count byte
  // on, and one byte more or less is refused.
  if (n == 0 || n > PromptCount || after.size() != 1 + n * EntrySize) return false;
  // Collected apart, so that a bad entry halfway through leaves conflicts empty rather than partly
  // filled.
  std::vector<SlotConflict> read;
  for (size_t i = 0; i < n; ++i) {
    const char* e = after.data() + 1 + i * EntrySize;
    SlotConflict c{};
    c.Slot = static_cast<uint8_t>(e[0]);
    if (c.Slot >= PromptCount || static_cast<uint8_t>(e[1]) > 1) return false;
    c.HasBase = e[1] == 1;
    std::memcpy(&c.Base, e + 2, sizeof(PromptSlot));
    std::memcpy(&c.Ours, e + 2 + sizeof(PromptSlot), sizeof(PromptSlot));
    std::memcpy(&c.Theirs, e + 2 + 2 * sizeof(PromptSlot), sizeof(PromptSlot));
    read.push_back(c);
  }
  conflicts = std::move(read);
  return true;
}

std::vector<SlotConflict> FileConflicts(const std::string& path) {
  std::vector<SlotConflict> conflicts;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe; the fstat check
  // below then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return conflicts;
  // A plain board is the record alone: nothing more to read (the editor's start asks this
  // of every board, so it costs no buffer there).
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= static_cast<off_t>(sizeof(StringsRecord))) {
    ::close(fd);
    return conflicts;
  }
  // The record, then at most a trailer of 80 conflicts: anything longer is none.
  const size_t limit = sizeof(StringsRecord) + ConflictMark.size() + 1 + PromptCount * EntrySize;
  // The extra byte shows a file longer than the limit: got then exceeds limit and no trailer is
  // read.
  std::string bytes(limit + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > sizeof(StringsRecord) && got <= limit)
    ReadConflictTrailer(std::string_view(bytes).substr(sizeof(StringsRecord), got - sizeof(StringsRecord)), conflicts);
  return conflicts;
}

std::string ConflictItemWords(const std::vector<SlotConflict>& conflicts) {
  std::vector<int> items;
  // Walking the items instead of the slots gives item order: slots 42 and 44 come out as items 43,
  // 77.
  for (int item = 1; item <= RequiredItems; ++item)
    if (std::any_of(conflicts.begin(), conflicts.end(), [&](const SlotConflict& c) { return c.Slot == SlotOfItem(item); }))
      items.push_back(item);
  std::string words = items.size() == 1 ? "item " : "items ";
  for (size_t i = 0; i < items.size(); ++i) words += (i ? ", " : "") + std::to_string(items[i]);
  return words;
}

std::string ConflictNotice(const std::vector<SlotConflict>& conflicts) {
  constexpr size_t Width = 76;
  const std::string tail = " not resolved: ours shown; vlmstr resolve";
  std::string notice = "Merge conflicts in " + ConflictItemWords(conflicts) + tail;
  // The fixed words take 60 columns, leaving 16 for the list: "items 1, 2, 3, 4" just fits, and a
  // longer list gives way to a count.
  if (notice.size() > Width) notice = "Merge conflicts in " + std::to_string(conflicts.size()) + " items" + tail;
  return notice;
}
