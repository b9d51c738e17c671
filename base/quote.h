// Names (of files, directories, links, options) as they go into a message, so that a
// message stays one line and sends nothing to the terminal but text.
//
// A name is shown as it is unless it holds a control byte (0x00-0x1F, 0x7F, or a C1
// control U+0080-U+009F), a byte that is not part of valid UTF-8, or begins with $' (it
// would read as quoted). Such a name is written in the shell's $'...' form, which pastes
// back into bash, zsh or ksh as the same bytes:
//   \n \t \r \e      line feed, tab, carriage return, escape
//   \xHH             any other control byte, and each byte that is not UTF-8 (two
//                    upper-case hexadecimal digits; where a hexadecimal digit follows,
//                    the quote is closed and opened again: $'\xFF'$'1')
//   \' \\            the quote and the backslash
// Every other character, UTF-8 letters beyond ASCII included, stays as it is. A name
// with blanks or other characters the shell treats specially, all printable, is shown
// as it is: the message names it, it is not a command line. An empty name shows as ''.
#pragma once
#include <string>
#include <string_view>

std::string QuoteName(std::string_view name);
