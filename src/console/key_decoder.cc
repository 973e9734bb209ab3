#include "console/key_decoder.h"

#include <array>
#include <cstdint>
#include <optional>

#include "text/cp437.h"

namespace doortally {
namespace {

constexpr char kEsc = '\x1b';

// PC scan codes (US layout) by key row; a key's shifted character shares its
// scan code, as do a letter's Ctrl and Alt forms.
struct ScanRow {
  std::uint8_t first_scan;
  std::string_view plain;
  std::string_view shifted;
};
constexpr ScanRow kScanRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
};

constexpr std::array<std::uint8_t, 128> MakeScanTable() {
  std::array<std::uint8_t, 128> table{};
  for (const ScanRow& row : kScanRows) {
    for (std::size_t i = 0; i < row.plain.size(); ++i) {
      table[static_cast<std::uint8_t>(row.plain[i])] =
          static_cast<std::uint8_t>(row.first_scan + i);
      table[static_cast<std::uint8_t>(row.shifted[i])] =
          static_cast<std::uint8_t>(row.first_scan + i);
    }
  }
  return table;
}
constexpr std::array<std::uint8_t, 128> kScanOf = MakeScanTable();

// Control bytes that are not simply Ctrl+letter.
struct ControlRow {
  char byte;
  KeyStroke key;
};
constexpr ControlRow kControlKeys[] = {
    {'\x08', kKeyBackspace},   // Backspace as some terminals send it
    {'\x09', {15, 9}},   // Tab
    {'\x0a', kKeyEnter},  // LF: Enter on terminals that send it
    {'\x0d', kKeyEnter},  // Enter
    {'\x1c', {43, 28}},  // Ctrl-Backslash
    {'\x1d', {27, 29}},  // Ctrl-]
    {'\x1e', {7, 30}},   // Ctrl-^
    {'\x1f', {12, 31}},  // Ctrl-_
    {'\x7f', kKeyBackspace},   // Backspace (DEL)
};

constexpr KeyStroke FunctionKey(int n) { return {static_cast<std::uint8_t>(58 + n), 0}; }

// Escape sequences, each in its plain form: what follows "ESC [" (CSI) with
// any modifier parameter taken out ("ESC [ 1 ; 5 A" is looked up as "A",
// "ESC [ 5 ; 3 ~" as "5~"), or what follows "ESC O" (SS3). Terminals send
// the cursor keys in either form, depending on their keypad mode.
enum class Intro { kCsi, kSs3, kEither };
struct SequenceRow {
  Intro intro;
  std::string_view body;
  KeyStroke key;
};
constexpr SequenceRow kSequenceKeys[] = {
    {Intro::kEither, "A", kKeyUp},
    {Intro::kEither, "B", kKeyDown},
    {Intro::kEither, "C", kKeyRight},
    {Intro::kEither, "D", kKeyLeft},
    {Intro::kEither, "H", kKeyHome},
    {Intro::kEither, "F", kKeyEnd},
    {Intro::kEither, "P", FunctionKey(1)},  // CSI: xterm's F1..F4 with a modifier
    {Intro::kEither, "Q", FunctionKey(2)},
    {Intro::kEither, "R", FunctionKey(3)},
    {Intro::kEither, "S", FunctionKey(4)},
    {Intro::kSs3, "M", kKeyEnter},  // keypad Enter
    {Intro::kCsi, "1~", kKeyHome},    // vt220, tmux, screen
    {Intro::kCsi, "7~", kKeyHome},    // rxvt
    {Intro::kCsi, "4~", kKeyEnd},
    {Intro::kCsi, "8~", kKeyEnd},  // rxvt
    {Intro::kCsi, "2~", kKeyIns},
    {Intro::kCsi, "3~", kKeyDel},
    {Intro::kCsi, "5~", kKeyPgUp},
    {Intro::kCsi, "6~", kKeyPgDn},
    {Intro::kCsi, "@", kKeyIns},  // ANSI-BBS terminals (SyncTERM, NetRunner)
    {Intro::kCsi, "K", kKeyEnd},
    {Intro::kCsi, "V", kKeyPgUp},
    {Intro::kCsi, "U", kKeyPgDn},
    {Intro::kCsi, "Z", {15, 0}},           // Shift+Tab
    {Intro::kCsi, "11~", FunctionKey(1)},  // rxvt and vt220 F1..F4
    {Intro::kCsi, "12~", FunctionKey(2)},
    {Intro::kCsi, "13~", FunctionKey(3)},
    {Intro::kCsi, "14~", FunctionKey(4)},
    {Intro::kCsi, "15~", FunctionKey(5)},
    {Intro::kCsi, "17~", FunctionKey(6)},
    {Intro::kCsi, "18~", FunctionKey(7)},
    {Intro::kCsi, "19~", FunctionKey(8)},
    {Intro::kCsi, "20~", FunctionKey(9)},
    {Intro::kCsi, "21~", FunctionKey(10)},
    {Intro::kCsi, "23~", {133, 0}},       // F11
    {Intro::kCsi, "24~", {134, 0}},       // F12
    {Intro::kCsi, "[A", FunctionKey(1)},  // Linux console F1..F5
    {Intro::kCsi, "[B", FunctionKey(2)},
    {Intro::kCsi, "[C", FunctionKey(3)},
    {Intro::kCsi, "[D", FunctionKey(4)},
    {Intro::kCsi, "[E", FunctionKey(5)},
};

// A CSI sequence longer than this is garbage, not a key.
constexpr std::size_t kMaxSequence = 32;

std::optional<KeyStroke> Lookup(Intro intro, std::string_view body) {
  for (const SequenceRow& row : kSequenceKeys) {
    if ((row.intro == intro || row.intro == Intro::kEither) && row.body == body) return row.key;
  }
  return std::nullopt;
}

DecodeResult Key(KeyStroke key, std::size_t length) { return {DecodeStatus::kKey, key, length}; }
DecodeResult Invalid(std::size_t length) { return {DecodeStatus::kInvalid, {}, length}; }
DecodeResult NeedMore() { return {}; }

DecodeResult Found(std::optional<KeyStroke> key, std::size_t length) {
  return key ? Key(*key, length) : Invalid(length);
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// `bytes` starts with "ESC [".
DecodeResult DecodeCsi(std::string_view bytes, bool more_may_follow) {
  const DecodeResult lone_esc = Key({1, 27}, 1);
  if (bytes.size() >= 3 && bytes[2] == '[') {  // Linux console: ESC [ [ letter
    if (bytes.size() < 4) return more_may_follow ? NeedMore() : lone_esc;
    return Found(Lookup(Intro::kCsi, bytes.substr(2, 2)), 4);
  }
  std::size_t at = 2;
  std::size_t params_end = 0;
  for (;; ++at) {
    if (at >= bytes.size() || at >= kMaxSequence) {
      if (at >= kMaxSequence) return Invalid(at);
      return more_may_follow ? NeedMore() : lone_esc;
    }
    const auto c = static_cast<std::uint8_t>(bytes[at]);
    if (c >= 0x30 && c <= 0x3F) continue;  // parameter bytes
    if (params_end == 0) params_end = at;
    if (c >= 0x20 && c <= 0x2F) continue;  // intermediate bytes
    if (c >= 0x40 && c <= 0x7E) break;     // the final byte
    return Invalid(at);  // a control byte cuts the sequence; it is a key of its own
  }
  const std::size_t length = at + 1;
  const std::string_view params = bytes.substr(2, params_end - 2);
  if (params_end != at) return Invalid(length);  // intermediates: no key has them
  if (!params.empty() && params[0] >= '<') return Invalid(length);  // private replies
  const char final_byte = bytes[at];
  std::string body;
  if (final_byte == '~') {
    body = params.substr(0, params.find(';'));
  }
  body += final_byte;
  return Found(Lookup(Intro::kCsi, body), length);
}

// `bytes` starts with "ESC O".
DecodeResult DecodeSs3(std::string_view bytes, bool more_may_follow) {
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at;  // old modifier form
  if (at >= bytes.size()) {
    if (more_may_follow) return NeedMore();
    if (at == 2) return Key({kScanOf['o'], 0}, 2);  // nothing came: it was Alt+O
    return Invalid(at);
  }
  return Found(Lookup(Intro::kSs3, bytes.substr(at, 1)), at + 1);
}

DecodeResult DecodeEscape(std::string_view bytes, bool more_may_follow) {
  const DecodeResult lone_esc = Key({1, 27}, 1);
  if (bytes.size() < 2) return more_may_follow ? NeedMore() : lone_esc;
  const char next = bytes[1];
  if (next == '[') return DecodeCsi(bytes, more_may_follow);
  if (next == 'O') return DecodeSs3(bytes, more_may_follow);
  if (IsLetter(next)) return Key({kScanOf[static_cast<std::uint8_t>(next)], 0}, 2);  // Alt+letter
  return lone_esc;  // the next byte is a key of its own
}

DecodeResult DecodeUtf8Key(std::string_view bytes, bool more_may_follow) {
  const std::optional<Utf8Decoded> decoded = DecodeUtf8(bytes);
  if (!decoded) return Invalid(1);
  if (decoded->length == 0) return more_may_follow ? NeedMore() : Invalid(bytes.size());
  // A character CP437 lacks is dropped whole; one it has arrives as the PC
  // gives a character typed by its code: scan code 0.
  const std::optional<std::uint8_t> byte = UnicodeToCp437(decoded->code_point);
  if (!byte) return Invalid(decoded->length);
  return Key({0, *byte}, decoded->length);
}

}  // namespace

DecodeResult DecodeKey(std::string_view bytes, bool more_may_follow, Charset charset) {
  if (bytes.empty()) return NeedMore();
  const char first = bytes[0];
  const auto byte = static_cast<std::uint8_t>(first);
  if (first == kEsc) return DecodeEscape(bytes, more_may_follow);
  if (charset == Charset::kCp437) {
    if (byte == 0x7F) return Key(kKeyDel, 1);  // its Backspace sends BS
    if (byte >= 0x80) return Key({0, byte}, 1);  // typed by its code, as on the PC
  }
  for (const ControlRow& row : kControlKeys) {
    if (row.byte == first) return Key(row.key, 1);
  }
  if (byte >= 1 && byte <= 26) return Key({kScanOf['a' + byte - 1], byte}, 1);  // Ctrl+letter
  if (byte >= 0x20 && byte < 0x7F) return Key({kScanOf[byte], byte}, 1);
  if (byte >= 0x80) return DecodeUtf8Key(bytes, more_may_follow);
  return Invalid(1);  // NUL (Ctrl-Space): no PC key to give
}

}  // namespace doortally
