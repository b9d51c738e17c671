// Start-up: from the first window manager set-up to the first page on view.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/merge.h"
#include "data/session.h"
#include "data/strings_store.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "editor/itemdefs_screen.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "screen/engine.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "screen/windows.h"

EditorState Editor{};

namespace {
constexpr std::string_view BannerHead = " \xFA VELMORAN";
constexpr std::string_view BannerTail = "  /  String Config Program v1.0 \xFA ";
// Round the labels of the key bar.
constexpr std::string_view KeyBarHead = " \xFA ", KeyBarTail = " \xFA ";
static_assert(BannerNotice.size() == 26);

std::string BannerString() {
  std::string s(BannerHead);
  s += BannerNotice;
  s += BannerTail;
  return s;
}
const std::string BannerStorage = BannerString();
}  // namespace

const std::string_view BannerText = BannerStorage;

std::string KeyBarText() {
  std::string s(KeyBarHead);
  for (const ListKey& key : ListKeys) s += key.BarLabel;
  s += KeyBarTail;
  return s;
}

void DrawOrnamented(std::string_view text) {
  struct Piece {
    uint8_t Attr;
    std::string_view Text;
  };
  const Piece pieces[] = {{AttrWhite, "\xFE"},     {AttrLightGrey, "\xFE"}, {AttrDarkGrey, "\xFE"},
                          {AttrLightBlue, "\xDE"}, {AttrWhiteOnBlue, text},  {AttrLightBlue, "\xDD"},
                          {AttrDarkGrey, "\xFE"},  {AttrLightGrey, "\xFE"}, {AttrWhite, "\xFE"}};
  for (const Piece& p : pieces) {
    SetAttr(p.Attr);
    Con << p.Text;
  }
}

void KeyBar() { DrawOrnamented(KeyBarText()); }

void Banner() { DrawOrnamented(BannerText); }

namespace {

// A refusal of STRINGS.DAT at the start: its lines at the cursor, each with a line end,
// then the end of the process with its code. Another editor's lock is no fault of the
// files; every other refusal ends with where to see all that is wrong with them.
[[noreturn]] void RefuseStrings(const StringsOutcome& refusal) {
  const std::string_view message = refusal.Message;
  for (size_t at = 0; at <= message.size();) {
    size_t nl = message.find('\n', at);
    if (nl == std::string_view::npos) nl = message.size();
    Con << message.substr(at, nl - at) << LineEnd;
    at = nl + 1;
  }
  if (refusal.Exit == ExitLocked) Halt(refusal.Exit);
  HaltWithCheckHint(refusal.Exit);
}

}  // namespace

void StartEditor() {
  // The window manager first, so that whatever stops the start (memory, too) can write its line.
  InitWindows();
  AllocStringsRecord();
  // The switch to colour text only clears the cells: the window manager is not set up again.
  SetColourTextMode();
  DefaultWindow.ValueAttr = AttrLightBlue;
  DefaultWindow.PromptAttr = AttrLightGrey;
  DefaultWindow.HighlightAttr = AttrWhiteOnCyan;
  DefaultWindow.InputAttr = AttrWhite;
  // The start-up lines, their dots and the final sign-off are cyan.
  SetAttr(AttrCyan);
  WinGotoXY(1, 2);
  Con << "\xFE Reading Strings.";
  ReadItemDefs();
  Con << ".";
  BindItemsToSlots();
  Con << ".";
  // One editor at a time: the lock is held from before STRINGS.DAT is created or read
  // until the process ends. Undo goes back to what was read, and F4 compares with it.
  const BoardSession session = OpenBoardSession(true);
  // A refused lock, or a link of another user, stops the start before anything is
  // created, without the dot of the file made sure of; every other refusal comes when
  // the file is read.
  if (session.ReadTried && session.Read.Exit != ExitUnsafeLink) Con << ".";
  if (!session.Read.Ok()) RefuseStrings(session.Read);
  Con << ".";
  ResetBoxKeys();

  ResetPageView();
  PageView.PageCount = PageOf(static_cast<int16_t>(ItemCount));
  PageView.CurrentPage = 0;

  OpenWindow(Editor.MainWindow, 1, 1, 80, 20, AttrBlack, AttrBlack);
  OpenWindow(Editor.StatusWindow, 1, 21, 80, 23, AttrBlack, AttrBlack);
  ShowPage(1);
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 3);
  KeyBar();
  SelectWindow(Editor.MainWindow);
  WinGotoXY(0, 0);
  Banner();
  // A file that a merge left in conflict: the page shows our side, and says so.
  if (const std::vector<SlotConflict> conflicts = FileConflicts(StringsFileName); !conflicts.empty())
    ShowNotice(ConflictNotice(conflicts));
}

void RunEditor() {
  // The lock's note and the removal of what killed saves left come after the first frame.
  DeferStartChores();
  StartEditor();
  TermAfterNextFrame(FinishStartChores);
  MainLoop();
}
