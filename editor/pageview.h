// The page of items on view: page arithmetic, drawing a page with its field list,
// and the display text of an item's value.
#pragma once
#include <cstdint>
#include <string>

#include "data/pipetext.h"
#include "input/fieldlist.h"

constexpr int16_t ItemsPerPage = 18;
constexpr uint8_t ValueColumn = 30;   // MainWindow column where value previews start

struct PageViewState {
  int16_t PageCount;     // pages of the item table, set at start-up
  int16_t CurrentPage;   // the page on view, 1 to PageCount; 0 before the first
  int16_t FirstItem;     // item number of the page's first item
  int16_t LastItem;      // item number of the last item shown
  FieldList PageFields;  // one label field per item shown, in item order
};
extern PageViewState PageView;

// The names of the 16 text colours are ColourNames (data/pipetext.h).

int16_t PageOf(int16_t n);
int16_t RowOf(int16_t n);
// Shows page p (kept within 1 to PageCount); the page already on view is left as it is.
void ShowPage(int16_t p);
// Item n's number as its row starts: right-aligned in two columns, then ". ".
std::string ItemNumberText(int16_t n);
// Item n's label: its name padded to 23 between blanks, with no byte that acts.
std::string ItemLabel(int16_t n);
// Writes item n's value preview at the cursor of the current window.
void ShowItemValue(int16_t n);
// Redraws item n's value preview, its value column blanked first, when its row is on view.
void RedrawItemValue(int16_t n);
std::string ItemValueText(int16_t n);
// "No" for 0, "Yes" for any other value.
std::string YesNoText(uint8_t value);
// Frees the page's fields and marks no page on view (start of a run).
void ResetPageView();
