// Damaged and hostile data files: each gives its message and exit code, or
// loads as far as it is sound, without reading or growing without bound.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <random>

#include "editor/itemdefs_screen.h"
#include "data/strings_store.h"
#include "base/halt.h"
#include "tests/data/data_support.h"
#include "tests/support/strings_dat.h"

namespace {

// The six version bytes that open STRINGS.DAT. Eighty prompts of 81 bytes follow, so a full record
// is 6 + 80 * 81 = 6486 bytes.
const std::string V13 = CurrentVersionBytes();

// The same seed gives the same bytes on each run, so a failing case can be repeated from its seed
// alone.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// The highest resident size so far, in kilobytes on Linux. It never falls, so the difference of
// two calls shows only growth beyond the earlier peak.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct HostileTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    AllocStringsRecord();
    WinGotoXY(1, 1);
  }
};

TEST_F(HostileTest, DamagedStringsFilesLoadAsFarAsTheyGo) {
  // One byte short, one byte over, the exact size with noise for prompts, and length bytes far
  // above the 80 characters a prompt holds.
  const struct {
    const char* Name;
    std::string File;
  } cases[] = {
      {"6485 bytes", V13 + RandomBytes(6479, 1)},
      {"6487 bytes", V13 + RandomBytes(6481, 2)},
      {"random bytes with the right version", V13 + RandomBytes(6480, 3)},
      {"all length bytes 255", V13 + std::string(6480, '\xFF')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("STRINGS.DAT", c.File);
    ASSERT_TRUE(OpenSessionStrings(true).Ok());
    EXPECT_EQ(ReadFile("STRINGS.DAT"), c.File);  // loading writes nothing
    // What loading must leave in memory: the 6485-byte file gains one zero at the end, the
    // 6487-byte file loses its last byte.
    std::string record = c.File.substr(0, 6486);
    record.resize(6486, '\0');
    EXPECT_EQ(std::memcmp(Strings, record.data(), 6486), 0);
    for (int k = 0; k < 80; ++k) {
      EXPECT_LE(Strings->Prompts[k].Length(), 80u);
      // Prompt k has its length byte at 6 + 81 * k, so the last one (k = 79) is at 6405. The raw
      // byte stays in the record, as the comparison above shows; the limit applies on access,
      // where 255 gives a view of 80.
      EXPECT_EQ(Strings->Prompts[k].View().size(), std::min<size_t>(80, uint8_t(record[6 + 81 * k])));
    }
    // Saving writes the full 6486 bytes whatever the size of the file loaded, with length bytes
    // above 80 unchanged.
    ASSERT_TRUE(SaveStrings());
    EXPECT_EQ(ReadFile("STRINGS.DAT"), record);
  }
}

TEST_F(HostileTest, UnreadableStringsFileEndsWithCode5) {
  const std::string img = V13 + std::string(6480, '\0');
  WriteFile("STRINGS.DAT", img);
  ASSERT_EQ(chmod("STRINGS.DAT", 0), 0);
  ASSERT_EQ(chmod(".", 0777), 0);
  // Mode 0 does not stop root from reading, so the load runs under AsNobody, and code and message
  // come back joined in one string.
  std::string r = AsNobody([] {
    const StringsOutcome o = OpenSessionStrings(true);
    return std::to_string(o.Exit) + "|" + o.Message;
  });
  EXPECT_EQ(r, "5|File Error: STRINGS.DAT does not exist.  Please run configuration.\nPermission denied");
  ASSERT_EQ(chmod("STRINGS.DAT", 0644), 0);
  EXPECT_EQ(ReadFile("STRINGS.DAT"), img);
}

// A pipe in place of VLM-STR.DAT could feed it for ever: it is refused unread. One in
// place of STRINGS.DAT reads as empty, another version.
TEST_F(HostileTest, PipesInPlaceOfTheFilesNeverHang) {
  // A plain blocking open of a pipe for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(mkfifo("STRINGS.DAT", 0644), 0);
  ASSERT_EQ(mkfifo("VLM-STR.DAT", 0644), 0);
  EXPECT_EQ(HaltCodeOf([] {
              ReadItemDefs();
              BindItemsToSlots();
            }),
            ExitDefinitions);
  EXPECT_EQ(Row(0), "Record 0: File VLM-STR.DAT is not a regular file*");
  const StringsOutcome o = OpenSessionStrings(true);
  EXPECT_EQ(o.Exit, ExitVersion);
  EXPECT_NE(o.Message.find("\nVELMORAN.  The configuration file is from version  0.0000000000E+00 and\n"),
            std::string::npos)
      << o.Message;
}

std::string Item(const std::string& name) { return name + "\r\nhelp\r\nlstr\r\n"; }

TEST_F(HostileTest, TenMegabyteLineIsCutWithoutBeingHeld) {
  {
    // 160 chunks of 64 KB make a first line of 10 MB. The inner block closes the stream, so
    // everything is on disk before the read.
    std::ofstream f("VLM-STR.DAT", std::ios::binary);
    std::string chunk(64 * 1024, 'L');
    for (int i = 0; i < 160; ++i) f.write(chunk.data(), std::streamsize(chunk.size()));
    f << "\r\nhelp\r\nlstr\r\n";
    for (int k = 2; k <= 80; ++k) f << Item("n");
  }
  // Taken after the file is written, so that the writing does not count as growth.
  long before = PeakRssKb();
  // -1 means that no Halt came: an overlong name is cut to 35 characters, not refused.
  ASSERT_EQ(HaltCodeOf([] {
              ReadItemDefs();
              BindItemsToSlots();
            }),
            -1);
  EXPECT_EQ(ItemCount, 80);
  EXPECT_EQ(ItemTable[1].Name.Str(), std::string(35, 'L'));
  EXPECT_EQ(ItemTable[1].Help.Str(), "help");
  EXPECT_LT(PeakRssKb() - before, 4 * 1024) << "reading grew the process by megabytes";
}

TEST_F(HostileTest, AMillionItemsAreCountedAndNoneStoredPastTheTable) {
  {
    std::ofstream f("VLM-STR.DAT", std::ios::binary);
    std::string block;
    for (int k = 0; k < 1000; ++k) block += "n\r\nh\r\nlstr\r\n";
    for (int i = 0; i < 1000; ++i) f.write(block.data(), std::streamsize(block.size()));
  }
  EXPECT_EQ(HaltCodeOf([] {
              ReadItemDefs();
              BindItemsToSlots();
            }),
            ExitDefinitions);
  // The count runs on past the end of the table, so it is no safe bound for indexing ItemTable.
  EXPECT_EQ(ItemCount, 1000000);
  EXPECT_EQ(Row(2), "\xFE Reading Item 1000000 ...");
  EXPECT_EQ(Row(4), "Actual  : 1000000");
  EXPECT_EQ(ItemTable[200].Name.Str(), "n");
}

TEST_F(HostileTest, BinaryNoiseIsRefusedWithAReport) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // A fresh screen for each seed, or the report of the seed before could satisfy the search
    // below.
    InitWindows();
    SetColourTextMode();
    WinGotoXY(1, 1);
    WriteFile("VLM-STR.DAT", RandomBytes(4096, seed));
    EXPECT_EQ(HaltCodeOf([] {
                ReadItemDefs();
                BindItemsToSlots();
              }),
              ExitDefinitions);
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += ScreenRowText(r);
    // Noise can fail in two ways: at a type line that is not valid, reported with the record
    // reached, or by ending with the wrong number of items.
    bool reported = screen.find("Record " + std::to_string(ItemCount) + ": Invalid type: ") != std::string::npos ||
                    screen.find("Error in number of items of VLM-STR.DAT") != std::string::npos;
    EXPECT_TRUE(reported);
    for (int k = 1; k <= std::min(ItemCount, 200); ++k) {
      EXPECT_LE(ItemTable[k].Name.Length(), 35u);
      EXPECT_LE(ItemTable[k].Help.Length(), 80u);
    }
  }
}

}  // namespace
