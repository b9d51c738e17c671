// Terminal key decoding. Bytes from the terminal become PC key presses: a character
// code, or character 0 and a PC scan code. The forms of xterm, VT220, rxvt, screen/tmux,
// the Linux console, xterm's modifyOtherKeys and CSI-u are accepted. Anything that starts
// like an escape sequence but is not one of ours is swallowed whole, never typed.
//
// Choices:
// - Esc then at once a letter (what terminals send for Alt+letter) is the PC's Alt key
//   press (character 0, the letter's scan code), as the PC keyboard would give it. Esc then
//   any other byte is Esc and that byte: the PC's Alt codes for digits (120-131) do not all
//   fit a key code, and 128 + 127 would read as "no key".
// - A modified key whose PC code does not fit a key code (Ctrl+Up, Alt+Del ...) gives
//   the plain key; Shift/Ctrl/Alt with F1-F10, Ctrl with Home/End/PgDn/Left/Right give
//   their PC codes.
// - CR and LF are each an Enter; raw-mode terminals send CR alone.
// - Pending bytes are judged by their arrival: a pending Esc is lone once it is
//   EscTimeoutMs old, also when the next bytes are fed before the timeout was run.
// - A bracketed paste gives text, never keys: each of its characters is a press marked
//   Pasted, which only the line editor takes (the keyboard drops them for every other
//   reader). Marking each character, instead of sending start and end presses, keeps a
//   paste harmless however it is cut into reads and fetches, also one that never ends.
#include "screen/keydecode.h"

#include "base/cp437.h"

namespace {

constexpr uint8_t Esc = 0x1B;
constexpr size_t PendingMax = sizeof(KeyDecoder::Pending);
// Stands in the pending bytes of a sequence that outgrew them: the rest of it up to its
// final byte is swallowed without being kept.
constexpr uint8_t OverflowMark = 0xFF;

// Modifier bits as terminals number them (the parameter minus one).
constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModMeta = 32;

void Emit(std::vector<KeyPress>& out, uint8_t ch, uint8_t scan = 0) { out.push_back(KeyPress{ch, scan}); }

// A key without a character: the plain scan code and its Shift, Ctrl and Alt forms
// (0 where the PC has none that fits).
struct SpecialKey {
  uint8_t Plain, Shift, Ctrl, Alt;
};

enum SpecialId { IdHome, IdEnd, IdPgUp, IdPgDn, IdIns, IdDel, IdUp, IdDown, IdLeft, IdRight, IdF1 };

SpecialKey Special(int id) {
  switch (id) {
    case IdHome: return {ScanHome, 0, ScanCtrlHome, 0};
    case IdEnd: return {ScanEnd, 0, ScanCtrlEnd, 0};
    case IdPgUp: return {ScanPgUp, 0, 0, 0};
    case IdPgDn: return {ScanPgDn, 0, ScanCtrlPgDn, 0};
    case IdIns: return {ScanIns, 0, 0, 0};
    case IdDel: return {ScanDel, 0, 0, 0};
    case IdUp: return {ScanUp, 0, 0, 0};
    case IdDown: return {ScanDown, 0, 0, 0};
    case IdLeft: return {ScanLeft, 0, ScanCtrlLeft, 0};
    case IdRight: return {ScanRight, 0, ScanCtrlRight, 0};
    default: {  // IdF1 + n, n = 0..9
      auto n = static_cast<uint8_t>(id - IdF1);
      return {static_cast<uint8_t>(ScanF1 + n), static_cast<uint8_t>(ScanShiftF1 + n),
              static_cast<uint8_t>(ScanCtrlF1 + n), static_cast<uint8_t>(ScanAltF1 + n)};
    }
  }
}

// Alt wins over Ctrl, Ctrl over Shift, as on the PC; a form the PC lacks gives the plain key.
void EmitSpecial(std::vector<KeyPress>& out, int id, int mods) {
  SpecialKey k = Special(id);
  uint8_t scan = k.Plain;
  if ((mods & (ModAlt | ModMeta)) && k.Alt) scan = k.Alt;
  else if ((mods & ModCtrl) && k.Ctrl) scan = k.Ctrl;
  else if ((mods & ModShift) && k.Shift) scan = k.Shift;
  Emit(out, 0, scan);
}

// PC scan code of Alt with a letter, 0 for none.
uint8_t AltScan(uint32_t c) {
  static const char Rows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') {
    for (size_t i = 0; i < sizeof(Rows) - 1; ++i)
      if (static_cast<uint32_t>(Rows[i]) == c) return static_cast<uint8_t>(ScanAltQ + i);
  }
  return 0;
}

// A byte that is a key by itself.
void EmitPlainByte(std::vector<KeyPress>& out, uint8_t b) {
  if (b == '\r' || b == '\n') Emit(out, CharEnter);
  else if (b == 0x7F) Emit(out, CharBackspace);
  else if (b == 0x08) Emit(out, CharCtrlBackspace);
  else if (b == 0) Emit(out, 0, ScanCtrlAt);
  else Emit(out, b);
}

// A key given by its character (CSI-u and modifyOtherKeys): code point, its shifted
// form when the terminal reported one (0 if not), and the modifier bits.
void EmitCodepointKey(std::vector<KeyPress>& out, uint32_t cp, uint32_t shifted, int mods) {
  bool ctrl = mods & ModCtrl, alt = mods & (ModAlt | ModMeta), shift = mods & ModShift;
  if (cp == 13) return Emit(out, CharEnter);
  if (cp == 27) return Emit(out, CharEsc);
  if (cp == 127 || cp == 8)
    return alt ? Emit(out, 0, ScanAltBackspace) : Emit(out, ctrl ? CharCtrlBackspace : CharBackspace);
  if (cp == 9) return shift ? Emit(out, 0, ScanShiftTab) : Emit(out, CharTab);
  if (alt) {
    if (uint8_t scan = AltScan(cp)) Emit(out, 0, scan);
    return;  // no PC code for it
  }
  if (ctrl) {
    if (cp >= 'a' && cp <= 'z') return Emit(out, static_cast<uint8_t>(cp - 'a' + 1));
    if (cp >= '@' && cp <= '_') {
      if (cp == '@') return Emit(out, 0, ScanCtrlAt);
      return Emit(out, static_cast<uint8_t>(cp - '@'));
    }
    if (cp == ' ' || cp == '2') return Emit(out, 0, ScanCtrlAt);
    return;  // the PC gives nothing for Ctrl with other keys
  }
  if (shift) {
    if (shifted) cp = shifted;
    else if (cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
  }
  if (cp < 32) return EmitPlainByte(out, static_cast<uint8_t>(cp));
  if (cp >= 0xE000 && cp <= 0xF8FF) return;  // private-use codes stand for keys we do not know
  uint8_t code = 0;
  if (UnicodeToCp437(cp, code) && code != 0) Emit(out, code);
}

// Numeric parameters of a CSI body: up to four, each with up to three ':' parts.
// Missing parts are 0. False when the body holds anything but digits, ';' and ':'.
struct CsiParams {
  uint32_t P[4][3];
  int Count;
};

bool ParseParams(const uint8_t* body, size_t len, CsiParams& p) {
  p = CsiParams{};
  p.Count = len ? 1 : 0;
  int sub = 0;
  for (size_t i = 0; i < len; ++i) {
    uint8_t c = body[i];
    if (c >= '0' && c <= '9') {
      if (p.Count > 4) continue;  // more parameters than any key of ours carries
      uint32_t& v = p.P[p.Count - 1][sub];
      if (v < 100000000) v = v * 10 + (c - '0');
    } else if (c == ';') {
      ++p.Count;
      sub = 0;
    } else if (c == ':') {
      if (sub < 2) ++sub;
    } else {
      return false;
    }
  }
  if (p.Count > 4) return false;
  return true;
}

int ModBits(uint32_t param) { return param > 1 ? static_cast<int>((param - 1) & 0xFF) : 0; }

// The key of ESC [ <number> ~ (VT220, rxvt, Linux console, screen/tmux); -1 for none.
int TildeKey(uint32_t n) {
  switch (n) {
    case 1: case 7: return IdHome;
    case 2: return IdIns;
    case 3: return IdDel;
    case 4: case 8: return IdEnd;
    case 5: return IdPgUp;
    case 6: return IdPgDn;
    case 11: case 12: case 13: case 14: case 15: return IdF1 + static_cast<int>(n - 11);
    case 17: case 18: case 19: case 20: case 21: return IdF1 + 5 + static_cast<int>(n - 17);
    default: return -1;
  }
}

// The key of a letter final (CSI or SS3): arrows, Home, End, F1-F4; -1 for none.
int LetterKey(uint8_t f) {
  switch (f) {
    case 'A': return IdUp;
    case 'B': return IdDown;
    case 'C': return IdRight;
    case 'D': return IdLeft;
    case 'H': return IdHome;
    case 'F': return IdEnd;
    case 'P': case 'Q': case 'R': case 'S': return IdF1 + (f - 'P');
    default: return -1;
  }
}

// A complete CSI: body between '[' and the final byte. extraMods carries a Meta prefix.
void InterpretCsi(const uint8_t* body, size_t len, uint8_t final, int extraMods, std::vector<KeyPress>& out) {
  if (len && body[0] == OverflowMark) return;
  // Linux console F1-F5: ESC [ [ A..E.
  if (len == 1 && body[0] == '[') {
    if (final >= 'A' && final <= 'E') EmitSpecial(out, IdF1 + (final - 'A'), extraMods);
    return;
  }
  CsiParams p;
  if (!ParseParams(body, len, p)) return;  // private markers, intermediates: not keys
  uint32_t p1 = p.P[0][0], p2 = p.P[1][0];
  switch (final) {
    case '~':
      if (p1 == 27 && p.Count == 3)  // xterm modifyOtherKeys: ESC [ 27 ; mods ; code ~
        return EmitCodepointKey(out, p.P[2][0], 0, ModBits(p2) | extraMods);
      if (p.Count > 2) return;
      if (int key = TildeKey(p1); key >= 0) EmitSpecial(out, key, ModBits(p2) | extraMods);
      return;  // 201 (a paste end without its start), F11 and above: swallowed
    case '^': case '$': case '@':  // rxvt: Ctrl, Shift, Ctrl+Shift forms of the ~ keys
      if (p.Count != 1) return;
      if (int key = TildeKey(p1); key >= 0) {
        int mods = final == '^' ? ModCtrl : final == '$' ? ModShift : ModCtrl | ModShift;
        EmitSpecial(out, key, mods | extraMods);
      }
      return;
    case 'u':
      if (p.Count > 2 || p1 == 0) return;
      return EmitCodepointKey(out, p1, p.P[0][1], ModBits(p2) | extraMods);
    case 'Z':
      if (p.Count <= 2 && (p.Count == 0 || p1 <= 1)) Emit(out, 0, ScanShiftTab);
      return;
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift+arrows
      if (p.Count == 0) EmitSpecial(out, LetterKey(static_cast<uint8_t>(final - 'a' + 'A')), ModShift | extraMods);
      return;
    default: {
      int key = LetterKey(final);
      if (key < 0 || p.Count > 2) return;
      // ESC [ 1 ; m X, or the older ESC [ m X
      int mods = p.Count == 2 ? ModBits(p2) : ModBits(p1);
      if (p.Count == 2 && p1 > 1) return;
      EmitSpecial(out, key, mods | extraMods);
      return;
    }
  }
}

// A complete SS3 (ESC O [digits] final).
void InterpretSs3(const uint8_t* body, size_t len, uint8_t final, int extraMods, std::vector<KeyPress>& out) {
  int mods = extraMods;
  if (len) {
    if (body[0] == OverflowMark) return;
    CsiParams p;
    if (!ParseParams(body, len, p) || p.Count != 1) return;
    mods |= ModBits(p.P[0][0]);
  }
  if (int key = LetterKey(final); key >= 0) return EmitSpecial(out, key, mods);
  switch (final) {
    case 'a': case 'b': case 'c': case 'd':  // rxvt Ctrl+arrows
      return EmitSpecial(out, LetterKey(static_cast<uint8_t>(final - 'a' + 'A')), ModCtrl | mods);
    case 'M': return Emit(out, CharEnter);  // keypad Enter
    default: break;
  }
  // keypad in application mode: * + , - . / 0-9 =
  if (final >= 'j' && final <= 'y') return Emit(out, static_cast<uint8_t>(final - 'j' + '*'));
  if (final == 'X') return Emit(out, '=');
}

void Clear(KeyDecoder& d) { d.PendingLen = 0; }

void Push(KeyDecoder& d, uint8_t b) {
  if (d.PendingLen < PendingMax) d.Pending[d.PendingLen++] = b;
}

void FeedByte(KeyDecoder& d, uint8_t b, int64_t nowMs, std::vector<KeyPress>& out);

// A byte with nothing pending.
void StartByte(KeyDecoder& d, uint8_t b, int64_t nowMs, std::vector<KeyPress>& out) {
  if (b == Esc || (b >= 0xC2 && b <= 0xF4)) {  // an escape sequence or a UTF-8 lead byte
    d.Pending[0] = b;
    d.PendingLen = 1;
    d.PendingSince = nowMs;
  } else if (b < 0x80) {
    EmitPlainByte(out, b);
  }
  // other bytes of 0x80 and up cannot start a UTF-8 character: dropped
}

size_t Utf8Length(uint8_t lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

// The code page 437 code of a complete UTF-8 character; false for a malformed one and
// for one that has no code.
bool Utf8Character(const uint8_t* bytes, size_t n, uint8_t& code) {
  uint32_t cp = bytes[0] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (bytes[i] & 0x3F);
  bool valid = n == 2 ? cp >= 0x80 : n == 3 ? cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)
                                            : cp >= 0x10000 && cp <= 0x10FFFF;
  return valid && UnicodeToCp437(cp, code) && code != 0;
}

void FeedUtf8(KeyDecoder& d, uint8_t b, int64_t nowMs, std::vector<KeyPress>& out) {
  if ((b & 0xC0) != 0x80) {  // the character broke off: drop it, the byte starts afresh
    Clear(d);
    return StartByte(d, b, nowMs, out);
  }
  Push(d, b);
  size_t need = Utf8Length(d.Pending[0]);
  if (d.PendingLen < need) return;
  uint8_t code = 0;
  if (Utf8Character(d.Pending, need, code)) Emit(out, code);
  Clear(d);
}

// Pasted text. Between ESC [ 200 ~ and ESC [ 201 ~ the bytes are text for the line being
// edited, never keys: printable characters come out marked Pasted (UTF-8 in code page 437
// as typed, characters without a code dropped), a line end (CR, LF or CR LF) or a tab is
// a blank, every other control byte is dropped. Line ends are held until text follows, so
// the line end that closes a copied line adds no blank at the end. The end marker is
// matched byte by byte in Pending; a partial match that breaks off was text.

constexpr uint8_t PasteEnd[] = {Esc, '[', '2', '0', '1', '~'};
constexpr uint8_t PasteBlanksMax = 255;  // held line ends beyond the longest line are moot

void StartPaste(KeyDecoder& d, int64_t nowMs) {
  Clear(d);
  d.InPaste = true;
  d.PasteLastMs = nowMs;
  d.PasteBlanks = 0;
  d.PasteAfterCr = false;
}

// What else the paste kept is read only inside one, and StartPaste sets it afresh.
void EndPaste(KeyDecoder& d) {
  Clear(d);
  d.InPaste = false;
}

void EmitPasted(KeyDecoder& d, uint8_t c, std::vector<KeyPress>& out) {
  if (c < 0x20 || c == 0x7F) return;  // a control code, or a glyph in its place: nothing to type
  for (; d.PasteBlanks > 0; --d.PasteBlanks) out.push_back(KeyPress{' ', 0, true});
  out.push_back(KeyPress{c, 0, true});
}

void FeedPasteByte(KeyDecoder& d, uint8_t b, int64_t nowMs, std::vector<KeyPress>& out) {
  d.PasteLastMs = nowMs;
  if (d.PendingLen && d.Pending[0] == Esc) {
    if (b == PasteEnd[d.PendingLen]) {
      Push(d, b);
      if (d.PendingLen == sizeof PasteEnd) EndPaste(d);
      return;
    }
    // Not the end after all: what followed the Esc was text (the Esc itself is none).
    size_t held = d.PendingLen;
    Clear(d);
    d.PasteAfterCr = false;
    for (size_t i = 1; i < held; ++i) EmitPasted(d, PasteEnd[i], out);
    return FeedPasteByte(d, b, nowMs, out);
  }
  if (d.PendingLen) {  // a UTF-8 character under way
    if ((b & 0xC0) == 0x80) {
      Push(d, b);
      size_t need = Utf8Length(d.Pending[0]);
      if (d.PendingLen < need) return;
      uint8_t code = 0;
      if (Utf8Character(d.Pending, need, code)) EmitPasted(d, code, out);
      Clear(d);
      return;
    }
    Clear(d);  // it broke off: dropped, the byte starts afresh
  }
  if (b == '\r' || b == '\n') {
    bool sameLineEnd = b == '\n' && d.PasteAfterCr;
    d.PasteAfterCr = b == '\r';
    if (!sameLineEnd && d.PasteBlanks < PasteBlanksMax) ++d.PasteBlanks;
    return;
  }
  d.PasteAfterCr = false;
  if (b == Esc || (b >= 0xC2 && b <= 0xF4)) {  // the end marker, perhaps, or a UTF-8 lead byte
    d.Pending[0] = b;
    d.PendingLen = 1;
  } else if (b == '\t') {
    EmitPasted(d, ' ', out);
  } else if (b < 0x80) {
    EmitPasted(d, b, out);  // control bytes are dropped there
  }
}

// Esc and then at once the byte b (not '[', 'O' or Esc).
void EscThenByte(KeyDecoder& d, uint8_t b, int64_t nowMs, std::vector<KeyPress>& out) {
  Clear(d);
  if (b == 0x7F || b == 0x08) return Emit(out, 0, ScanAltBackspace);
  if (uint8_t scan = AltScan(b); scan && b < 0x80) return Emit(out, 0, scan);
  Emit(out, CharEsc);
  StartByte(d, b, nowMs, out);
}

void FeedEscape(KeyDecoder& d, uint8_t b, int64_t nowMs, std::vector<KeyPress>& out) {
  if (d.PendingLen == 1) {
    if (b == '[' || b == 'O' || b == Esc) return Push(d, b);
    return EscThenByte(d, b, nowMs, out);
  }
  // ESC ESC: the Meta prefix of a sequence, or Esc pressed twice.
  size_t s = d.Pending[1] == Esc ? 2 : 1;  // where '[' or 'O' stands
  int extraMods = s == 2 ? ModMeta : 0;
  if (d.PendingLen == s) {
    if (b == '[' || b == 'O') return Push(d, b);
    Emit(out, CharEsc);
    d.PendingLen = 1;  // the second Esc is pending now
    d.PendingSince = nowMs;
    return FeedByte(d, b, nowMs, out);
  }
  bool csi = d.Pending[s] == '[';
  const uint8_t* body = d.Pending + s + 1;
  size_t bodyLen = d.PendingLen - s - 1;
  if (b < 0x20 || b > 0x7E) {  // not part of any sequence: the sequence is dropped
    Clear(d);
    return FeedByte(d, b, nowMs, out);
  }
  if (csi && bodyLen == 0 && b == '[') return Push(d, b);  // Linux console ESC [ [
  bool linuxForm = csi && bodyLen >= 1 && body[0] == '[';
  // rxvt ends the ~ keys with '$' for Shift; elsewhere '$' is an intermediate byte
  bool rxvtDollar = csi && b == '$' && bodyLen > 0 && body[0] >= '0' && body[0] <= '9';
  if (!linuxForm && !rxvtDollar && b < 0x40) {  // parameter or intermediate byte
    if (bodyLen && body[0] == OverflowMark) return;
    if (d.PendingLen >= PendingMax || (!csi && bodyLen >= 8)) {
      d.Pending[s + 1] = OverflowMark;
      d.PendingLen = s + 2;
      return;
    }
    return Push(d, b);
  }
  // the final byte
  Clear(d);
  if (csi && b == '~' && bodyLen == 3 && body[0] == '2' && body[1] == '0' && body[2] == '0')
    return StartPaste(d, nowMs);
  if (csi) InterpretCsi(body, bodyLen, b, extraMods, out);
  else InterpretSs3(body, bodyLen, b, extraMods, out);
}

void FeedByte(KeyDecoder& d, uint8_t b, int64_t nowMs, std::vector<KeyPress>& out) {
  if (d.InPaste) return FeedPasteByte(d, b, nowMs, out);
  if (d.PendingLen == 0) return StartByte(d, b, nowMs, out);
  if (d.Pending[0] == Esc) return FeedEscape(d, b, nowMs, out);
  FeedUtf8(d, b, nowMs, out);
}

bool TimedOut(const KeyDecoder& d, int64_t nowMs) {
  return nowMs >= d.PendingSince &&
         static_cast<uint64_t>(nowMs) - static_cast<uint64_t>(d.PendingSince) >= EscTimeoutMs;
}

void ResolvePending(KeyDecoder& d, std::vector<KeyPress>& out) {
  if (d.PendingLen && d.Pending[0] == Esc) {
    if (d.PendingLen == 1) Emit(out, CharEsc);
    else if (d.PendingLen == 2 && d.Pending[1] == Esc) Emit(out, CharEsc), Emit(out, CharEsc);
  }
  Clear(d);  // an unfinished sequence or character is dropped
}

}  // namespace

void InitKeyDecoder(KeyDecoder& d) {
  d.PendingLen = 0;
  d.PendingSince = 0;
  d.InPaste = false;
  d.PasteLastMs = 0;
  d.PasteBlanks = 0;
  d.PasteAfterCr = false;
}

void DecodeKeyBytes(KeyDecoder& d, const uint8_t* bytes, size_t n, int64_t nowMs, std::vector<KeyPress>& out) {
  if (d.InPaste) {
    // A paste whose end never came is over once nothing of it has come for a while,
    // so that the keyboard comes back.
    if (n && nowMs >= d.PasteLastMs && static_cast<uint64_t>(nowMs) - static_cast<uint64_t>(d.PasteLastMs) >=
                                            static_cast<uint64_t>(PasteIdleMs))
      EndPaste(d);
  } else if (d.PendingLen && TimedOut(d, nowMs)) {
    ResolvePending(d, out);
  }
  for (size_t i = 0; i < n; ++i) FeedByte(d, bytes[i], nowMs, out);
}

void DecodeKeyTimeout(KeyDecoder& d, int64_t nowMs, std::vector<KeyPress>& out) {
  if (!d.PendingLen || d.InPaste) return;
  if (nowMs < d.PendingSince) d.PendingSince = nowMs;  // the clock went back: count from now
  if (TimedOut(d, nowMs)) ResolvePending(d, out);
}

int KeyDecodeWaitMs(const KeyDecoder& d, int64_t nowMs) {
  if (!d.PendingLen || d.InPaste) return -1;
  if (nowMs < d.PendingSince) return EscTimeoutMs;
  uint64_t elapsed = static_cast<uint64_t>(nowMs) - static_cast<uint64_t>(d.PendingSince);
  return elapsed >= EscTimeoutMs ? 0 : static_cast<int>(EscTimeoutMs - elapsed);
}
