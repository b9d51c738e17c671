// A prompt rendered whole for a terminal: the cells of the editor's whole-prompt view
// (its colour codes applied as the preview applies them, without the 47-column cut) as
// UTF-8 (or, for a locale that is not UTF-8, the ASCII stand-ins the editor's screen uses)
// and ANSI colours.
#pragma once
#include <string>
#include <string_view>

// The prompt as UTF-8: colour codes become SGR sequences when colour is on and vanish
// when it is off; every other code stands as typed. Bell, line feed and carriage return
// show as the preview's look-alike glyphs and every other byte as its glyph, so that no
// byte of a prompt reaches the terminal as a control. Starts in the preview's dark grey
// on black and ends with the colours reset. Without utf8 every glyph is its ASCII stand-in.
std::string RenderPromptFully(std::string_view prompt, bool colour, bool utf8 = true);

// A code page 437 text as UTF-8 glyphs for a terminal (controls as look-alikes), or
// without utf8 as their ASCII stand-ins.
std::string GlyphText(std::string_view cp437, bool utf8 = true);
