// Start-up: from the first window manager set-up to the first page on view.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/strings_file.h"
#include "data/strings_store.h"
#include "screen/halt.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "input/lineeditor.h"
#include "screen/engine.h"
#include "screen/windows.h"

EditorState Editor{};

namespace {
constexpr std::string_view BannerHead = " \xFA VELMORAN";
constexpr std::string_view BannerTail = "  /  String Config Program v1.0 \xFA ";
constexpr std::string_view KeyBarLiteral =
    " \xFA F1: edit  F10: save  PGUP: prev page PGDN: next page  ESC: exit \xFA ";
static_assert(BannerNotice.size() == 26);
static_assert(KeyBarLiteral.size() == 69);

std::string BannerString() {
  std::string s(BannerHead);
  s += BannerNotice;
  s += BannerTail;
  return s;
}
const std::string BannerStorage = BannerString();
}  // namespace

const std::string_view BannerText = BannerStorage;
const std::string_view KeyBarText = KeyBarLiteral;

void DrawOrnamented(std::string_view text) {
  struct Piece {
    uint8_t Attr;
    std::string_view Text;
  };
  const Piece pieces[] = {{15, "\xFE"}, {7, "\xFE"}, {8, "\xFE"}, {9, "\xDE"}, {31, text},
                          {9, "\xDD"},  {8, "\xFE"}, {7, "\xFE"}, {15, "\xFE"}};
  for (const Piece& p : pieces) {
    SetAttr(p.Attr);
    Con << p.Text;
  }
}

void KeyBar() { DrawOrnamented(KeyBarText); }

void Banner() { DrawOrnamented(BannerText); }

void StartEditor() {
  InitWindows();
  InstallLineEditor();

  AllocStringsRecord();
  SetColourTextMode();
  InitWindows();
  DefaultWindow.ValueAttr = 9;
  DefaultWindow.PromptAttr = 7;
  DefaultWindow.HighlightAttr = 63;
  DefaultWindow.InputAttr = 15;
  // The start-up lines, their dots and the final sign-off are cyan.
  SetAttr(3);
  WinGotoXY(1, 2);
  Con << "\xFE Reading Strings.";
  ReadItemDefs();
  Con << ".";
  BindItemsToSlots();
  Con << ".";
  // One editor at a time: the lock is held from before STRINGS.DAT is created or read
  // until the process ends.
  if (std::string message; !LockStrings(message)) {
    Con << message << LineEnd;
    Halt(LastStringsExit);
  }
  EnsureStringsFile();
  Con << ".";
  LoadStrings();
  Con << ".";

  ResetPageView();
  PageView.PageCount = PageOf(static_cast<int16_t>(ItemCount));
  PageView.CurrentPage = 0;

  OpenWindow(Editor.MainWindow, 1, 1, 80, 20, 0, 0);
  OpenWindow(Editor.StatusWindow, 1, 21, 80, 23, 0, 0);
  ShowPage(1);
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 3);
  KeyBar();
  SelectWindow(Editor.MainWindow);
  WinGotoXY(0, 0);
  Banner();
}

void RunEditor() {
  StartEditor();
  MainLoop();
}
