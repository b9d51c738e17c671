// What a user gives set and the line mode: an item number and a text in one of its forms.
#pragma once
#include <string>
#include <string_view>

// An item number as the commands take one: digits only, 1 to the number of items; 0 when
// it is none.
int ParseItemNumber(std::string_view text);
// The items a number may name, as every refusal of one words them: "the items are 1 to 80".
std::string ItemRangeText();
// A text given to set or the line mode in one of its forms, into code page 437: plain UTF-8
// as import reads it, the text format's escaped form (with or without its quotes), or bytes
// taken as they are. False with error saying why.
enum class TextForm { Plain, Escaped, Raw };
bool ReadGivenText(std::string_view given, TextForm form, std::string& cp437, std::string& error);
