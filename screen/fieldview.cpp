// The field list drawn on the current window, its highlight painted over the prompt of the
// field it stands on.
#include "screen/fieldview.h"

#include "base/halt.h"
#include "input/keyboard.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace {

constexpr int MinBoxWidth = 3;
constexpr int MaxBoxWidth = 80;

void Write(std::string_view text) {
  if (text.empty()) return;
  ConWrite(text.data(), text.size());
}

// The prompt's cells on its row; a prompt of no characters has none.
void PaintPrompt(const FieldNode& f, uint16_t attr) {
  if (f.PromptLength <= 0) return;
  HighlightSpan(static_cast<uint8_t>(f.Col), static_cast<uint8_t>(f.Col + f.PromptLength - 1),
                static_cast<uint8_t>(f.Row), static_cast<uint8_t>(attr));
}

}  // namespace

void InitFieldList(FieldList& list) {
  InitFieldList(list, static_cast<uint16_t>(CurrentWindow->HighlightAttr),
                static_cast<uint16_t>(CurrentWindow->ValueAttr), static_cast<uint16_t>(CurrentWindow->PromptAttr));
}

void AddField(FieldList& list, int16_t col, int16_t row, std::string_view prompt) {
  LinkField(list, col, row, prompt, CurrentWindow->Width);
  if (list.Last->BoxWidth < MinBoxWidth) {
    Con << "Not enough room for input box for prompt" << LineEnd;
    Halt(ExitLimit);
  }
}

void DrawField(const FieldList& list, const FieldNode& field) {
  if (field.BoxWidth > MaxBoxWidth) {
    Con << "Invalid prompt" << LineEnd;
    Halt(ExitLimit);
  }
  SetAttr(list.PromptColour);
  WinGotoXY(static_cast<uint8_t>(field.Col), static_cast<uint8_t>(field.Row));
  Write(field.Prompt.View());

  WinGotoXY(static_cast<uint8_t>(field.Col + field.PromptLength), static_cast<uint8_t>(field.Row));
  // The box holds no value: blanks in the value colour.
  static constexpr std::string_view Blanks(
      "                                                                                ", MaxBoxWidth);
  SetAttr(list.ValueColour);
  Write(Blanks.substr(0, field.BoxWidth > 0 ? static_cast<size_t>(field.BoxWidth) : 0));
}

void DrawLastField(const FieldList& list) {
  if (list.Last != nullptr) DrawField(list, *list.Last);
}

KeyCode RunFieldList(FieldList& list) {
  FieldNode* work = list.Current != nullptr ? list.Current : list.First;
  if (work == nullptr) return NoKey;
  list.Current = work;
  PaintPrompt(*work, list.HighlightColour);
  const KeyCode key = WaitKeyCode();
  PaintPrompt(*work, list.PromptColour);
  return key;
}
