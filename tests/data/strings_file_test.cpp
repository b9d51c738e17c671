/*
 * Drives the session's open and save of STRINGS.DAT against real files in the fixture's directory,
 * checking the exit code, the message, the global record Strings and the bytes left on disk. Most
 * tests build a file image, write it, run the open through EditorOpen and compare one joined line.
 * Strings is shared state: SetUp allocates and fills it before each test, the open replaces its
 * contents, and SaveStrings writes them back, so a save is meaningful only after an open.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "data/strings_store.h"
#include "base/halt.h"
#include "tests/data/data_support.h"
#include "tests/support/strings_dat.h"
#include "tests/support/table_case.h"

namespace {

const std::string V13("\x81\x66\x66\x66\x66\x26", 6);

// A 6486-byte file image: the version then 80 slots of a length byte and 80 bytes.
std::string Image(const std::string& version = V13) {
  std::string s = version;
  // 6 + 80 * 81 = 6486; the zero padding makes each slot start out empty, with length 0.
  s.resize(6486, '\0');
  return s;
}

// The length byte is given apart from the text so that the two can disagree. Text must be at most
// 80 bytes, or it runs into the next slot's length byte; slot 79 has its length at 6405 and its
// text from 6406 to the end.
void PutSlot(std::string& image, int slot, const std::string& text, uint8_t lengthByte) {
  image[6 + 81 * slot] = static_cast<char>(lengthByte);
  image.replace(7 + 81 * slot, text.size(), text);
}

struct StringsFileTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    AllocStringsRecord();
    // A fill that is neither zero nor text, so zeros found after an open were put there by the
    // open and not by the allocation.
    std::memset(Strings, 0xAA, sizeof *Strings);
  }
};

// The editor's open: the exit code and the message's lines joined by "|".
std::string EditorOpen() {
  const StringsOutcome o = OpenSessionStrings(true);
  std::string message = o.Message;
  for (char& c : message)
    if (c == '\n') c = '|';
  // An open without a message gives the bare code, "0".
  return std::to_string(o.Exit) + (message.empty() ? "" : "|" + message);
}

// This line also heads the message when the name exists but can't be used; the reason then follows
// on a line of its own.
const std::string NotThere = "File Error: STRINGS.DAT does not exist.  Please run configuration.";

TEST_F(StringsFileTest, MissingFileIsCreatedWithTheDefaults) {
  ASSERT_EQ(EditorOpen(), "0");
  const std::string f = ReadFile("STRINGS.DAT");
  ASSERT_EQ(f.size(), 6486u);
  EXPECT_EQ(f.substr(0, 6), V13);
  // The length counts colour codes as plain characters: the text below takes 35 bytes.
  EXPECT_EQ(static_cast<uint8_t>(f[6]), 35);
  EXPECT_EQ(SlotText(f, 0), "|07Press |15ENTER|07 to continue|**");
  EXPECT_EQ(SlotText(f, 14), "|15Flag|07: |11U|03ser Specific File, |11S|03ysop Private, |11P|03assword, |11Q|");
  EXPECT_EQ(SlotText(f, 18),
            "|08-+ |12|B4ENTER|B0|15 to quit|07, |12|B4FILENAME|B0|15 to download|07, |12|B4\x18");
  EXPECT_EQ(SlotText(f, 54), "\xFE Scanning |~1|CR");
  EXPECT_EQ(SlotText(f, 61), "|09Invalid Choice.|CR");
  EXPECT_EQ(SlotText(f, 77), " |08>|04>|12>|07*|12<|04<|08< ");
  EXPECT_EQ(SlotText(f, 78), "|09Invalid choice.|CR");
  EXPECT_EQ(SlotText(f, 79), "|09Filename/# to edit: |**");
  for (int k = 0; k < 80; ++k) {
    size_t len = static_cast<uint8_t>(f[6 + 81 * k]);
    ASSERT_GE(len, 1u) << k;
    ASSERT_LE(len, 80u) << k;
    // Bytes past the text must be zero: slot 0 holds 35 characters, so 45 zeros follow from offset
    // 42. The bound asserted above keeps the unsigned 80 - len from wrapping.
    EXPECT_EQ(f.substr(7 + 81 * k + len, 80 - len), std::string(80 - len, '\0')) << "slot " << k;
  }
  // The mask can be read only by setting it, so the second call puts it back. With 022 the
  // expected mode is 0644.
  mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat("STRINGS.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(Listing(), "STRINGS.DAT");
  // ... and it is what was loaded.
  EXPECT_EQ(Strings->Prompts[14].Length(), 80u);
  // The record in memory has the file's layout, byte for byte.
  EXPECT_EQ(std::memcmp(Strings, f.data(), 6486), 0);
}

// An empty file counts as existing too: it is refused for its version, not filled with the
// defaults.
TEST_F(StringsFileTest, ExistingFileIsLeftAlone) {
  const std::string odd = "not a record";
  WriteFile("STRINGS.DAT", odd);
  EXPECT_EQ(OpenSessionStrings(true).Exit, ExitVersion);
  EXPECT_EQ(ReadFile("STRINGS.DAT"), odd);
  WriteFile("STRINGS.DAT", "");
  EXPECT_EQ(OpenSessionStrings(true).Exit, ExitVersion);
  EXPECT_EQ(ReadFile("STRINGS.DAT"), "");
  EXPECT_EQ(Listing(), "STRINGS.DAT");
}

TEST_F(StringsFileTest, ShortFileGivesWhatItHolds) {
  std::string img = Image();
  PutSlot(img, 0, std::string(80, 'a'), 80);
  PutSlot(img, 1, std::string(40, 'b'), 40);
  PutSlot(img, 2, "cc", 2);
  // Slot 0 ends at byte 86, so the cut falls inside slot 1 and slot 2 is lost whole.
  WriteFile("STRINGS.DAT", img.substr(0, 100));
  ASSERT_EQ(EditorOpen(), "0");
  EXPECT_EQ(Strings->Prompts[0].Str(), std::string(80, 'a'));
  // Bytes 87..99: slot 1's length byte and 12 characters; the rest is zero.
  EXPECT_EQ(Strings->Prompts[1].Str(), std::string(12, 'b') + std::string(28, '\0'));
  for (int k = 2; k < 80; ++k) EXPECT_EQ(Strings->Prompts[k].Length(), 0u) << k;
}

TEST_F(StringsFileTest, LongFileLoadsItsFirstRecordAndSavesOneRecord) {
  std::string img = Image();
  PutSlot(img, 79, "last", 4);
  WriteFile("STRINGS.DAT", img + std::string(600, 'x'));
  ASSERT_EQ(EditorOpen(), "0");
  EXPECT_EQ(Strings->Prompts[79].Str(), "last");
  ASSERT_TRUE(SaveStrings());
  // The save drops the 600 extra bytes instead of leaving them behind the record.
  EXPECT_EQ(ReadFile("STRINGS.DAT"), img);
}

TEST_F(StringsFileTest, LengthBytesAbove80ReadAs80AndSaveUnchanged) {
  std::string img = Image();
  PutSlot(img, 0, std::string(80, 'p'), 81);
  PutSlot(img, 1, std::string(80, 'q'), 255);
  WriteFile("STRINGS.DAT", img);
  ASSERT_EQ(EditorOpen(), "0");
  EXPECT_EQ(Strings->Prompts[0].View(), std::string(80, 'p'));
  EXPECT_EQ(Strings->Prompts[1].View(), std::string(80, 'q'));
  // The limit of 80 applies only when a prompt is read; the raw bytes 81 and 255 stay in the
  // record and go back to disk.
  ASSERT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.DAT"), img);
}

// The whole file, and V as the message writes it.
using VersionCase = TableCase<std::string, const char*>;

TEST_F(StringsFileTest, OtherVersionsAreRefusedWithFourLines) {
  // The step above 1.3 prints the same digits as the current version yet is refused, so the
  // comparison can't rest on the printed text. Want begins with the sign's place, a blank or a
  // minus.
  const VersionCase cases[] = {
      {"empty file", "", " 0.0000000000E+00"},
      {"version 1.2", Image(std::string("\x81\x9A\x99\x99\x99\x19", 6)), " 1.2000000000E+00"},
      {"next step above 1.3", Image(std::string("\x81\x67\x66\x66\x66\x26", 6)), " 1.3000000000E+00"},
      {"negative 1.3", Image(std::string("\x81\x66\x66\x66\x66\xA6", 6)), "-1.3000000000E+00"},
      {"five bytes of the right version", V13.substr(0, 5), " 1.0031250000E+00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    WriteFile("STRINGS.DAT", c.Input);
    EXPECT_EQ(EditorOpen(), std::string("4|The STRINGS.DAT file is not compatible with the current version of|") +
                                "VELMORAN.  The configuration file is from version " + c.Want + " and|" +
                                "the current version of VELMORAN is  1.3000000000E+00.  Please delete|" +
                                "your STRINGS.DAT and run your configuration program.");
    EXPECT_EQ(ReadFile("STRINGS.DAT"), c.Input);
  }
}

// A name that leads nowhere: refused with the part of the way that failed, the record zero.
TEST_F(StringsFileTest, ALinkToItselfEndsWithCode5AndAZeroRecord) {
  ASSERT_EQ(::symlink("STRINGS.DAT", "STRINGS.DAT"), 0);
  EXPECT_EQ(EditorOpen(), "5|" + NotThere + "|STRINGS.DAT: STRINGS.DAT: Too many levels of symbolic links");
  // A failed open clears the record, leaving none of the 0xAA fill.
  for (size_t i = 0; i < sizeof *Strings; ++i) ASSERT_EQ(reinterpret_cast<uint8_t*>(Strings)[i], 0) << i;
  EXPECT_TRUE(std::filesystem::is_symlink("STRINGS.DAT"));
}

TEST_F(StringsFileTest, DirectoryNamedStringsDatEndsWithCode5) {
  ASSERT_EQ(mkdir("STRINGS.DAT", 0755), 0);
  EXPECT_EQ(EditorOpen(), "5|" + NotThere + "|Is a directory");
  EXPECT_FALSE(SaveStrings());
  EXPECT_TRUE(std::filesystem::is_directory("STRINGS.DAT"));
  EXPECT_EQ(Listing(), "STRINGS.DAT");
}

TEST_F(StringsFileTest, ReadOnlyFileIsNeitherReplacedNorLoaded) {
  std::string img = Image();
  PutSlot(img, 5, "mine", 4);
  WriteFile("STRINGS.DAT", img);
  ASSERT_EQ(chmod("STRINGS.DAT", 0444), 0);
  // Only root can give the file away, so the expected result depends on who runs the test.
  ASSERT_EQ(chown("STRINGS.DAT", NobodyId, NobodyId), geteuid() == 0 ? 0 : -1);
  // The open directory would allow a new file in place of the old one; only the file's own mode
  // stands in the way.
  ASSERT_EQ(chmod(".", 0777), 0);
  // Open and save share one run, so the save meets the state the refused open left.
  std::string r = AsNobody([] { return EditorOpen() + "|" + (SaveStrings() ? "saved" : "refused"); });
  EXPECT_EQ(r, "5|" + NotThere + "|Permission denied|refused");
  EXPECT_EQ(ReadFile("STRINGS.DAT"), img);
  EXPECT_EQ(Listing(), "STRINGS.DAT");
}

TEST_F(StringsFileTest, DefaultsThatCannotBeWrittenEndWithCode5) {
  ASSERT_EQ(chmod(".", 0555), 0);
  std::string r = AsNobody(EditorOpen);
  // The file truly does not exist: the line says all there is.
  EXPECT_EQ(r, "5|" + NotThere);
  EXPECT_EQ(Listing(), "");
}

TEST_F(StringsFileTest, DanglingLinkGetsTheDefaultsAtItsTarget) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  ASSERT_EQ(symlink("real/strings.bin", "STRINGS.DAT"), 0);
  EXPECT_EQ(EditorOpen(), "0");
  EXPECT_EQ(ReadFile("real/strings.bin").size(), 6486u);
  // The defaults went through the link; it wasn't replaced by a plain file.
  EXPECT_TRUE(std::filesystem::is_symlink("STRINGS.DAT"));
}

}  // namespace
