/*
 * Converts text between CP437 bytes, Unicode code points and UTF-8, with one 256-entry table
 * serving both directions. Going out, each byte is looked up and its code point appended as UTF-8.
 * Coming in, a whole text is decoded first, and that decides whether it is Unicode to be converted
 * or bytes to be kept as they are. Stored names take the same fork, with letters raised before the
 * conversion and control bytes blanked after it. The functions keep no state between calls.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>

namespace doortally {
namespace {

// One row per CP437 byte. 0x00..0x1F and 0x7F are the PC's glyphs for the
// control range; 0x20..0x7E are ASCII.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00 (blank for NUL)
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 0x78 (house for DEL)
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0 shades, boxes
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8 blocks
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0 Greek, maths
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kCp437[byte]; }

// ASCII returns before the table is searched, so control codes keep their own value: U+0007 gives
// byte 7, and so does its glyph U+2022, found by the search. U+00E9 is found at 0x82.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point) {
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);  // ASCII is itself
  for (std::size_t byte = 1; byte < kCp437.size(); ++byte) {
    if (kCp437[byte] == code_point) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

// The lead byte carries the sequence's length in its top bits, and each later byte holds six bits
// under 0x80. U+2588 becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // No table entry reaches 0x10000, so three bytes per character is the most that can be needed.
  out.reserve(bytes.size() * 3);
  for (char c : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// There are three outcomes: a code point with its length, length 0 for a sequence that is so far
// well formed but cut short, and nothing for bytes that can't be UTF-8. A caller must test for
// length 0 before moving on by it.
std::optional<Utf8Decoded> DecodeUtf8(std::string_view bytes) {
  if (bytes.empty()) return Utf8Decoded{};
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length;
  char32_t cp;
  // The smallest value that needs this many bytes. C1 81 decodes to 0x41, below the 0x80 of a
  // two-byte form, and is refused.
  char32_t least;
  if (lead < 0x80) return Utf8Decoded{lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) with no lead before it ends here, as do 0xF8 and above.
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The bytes present are checked before the end is noticed: E2 96 asks for more, while E2 41 is
    // refused at once.
    if (i >= bytes.size()) return Utf8Decoded{};  // more bytes needed
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return Utf8Decoded{cp, length};
}

std::optional<std::u32string> DecodeUtf8Text(std::string_view text) {
  std::u32string code_points;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Utf8Decoded> decoded = DecodeUtf8(text.substr(at));
    // The whole text is at hand, so a sequence cut short at its end is as invalid as a wrong byte.
    // Length 0 would also keep the loop from advancing.
    if (!decoded || decoded->length == 0) return std::nullopt;
    code_points += decoded->code_point;
    at += decoded->length;
  }
  return code_points;
}

std::optional<std::u32string> UnicodeIfUtf8(std::string_view text) {
  std::optional<std::u32string> code_points = DecodeUtf8Text(text);
  // Pure ASCII, and empty text with it, reads the same in both encodings, so it counts as bytes.
  if (code_points && std::none_of(code_points->begin(), code_points->end(),
                                  [](char32_t c) { return c >= 0x80; })) {
    return std::nullopt;
  }
  return code_points;
}

std::string UnicodeToCp437Text(std::u32string_view code_points) {
  std::string converted;
  converted.reserve(code_points.size());
  for (char32_t c : code_points) converted += static_cast<char>(UnicodeToCp437(c).value_or('?'));
  return converted;
}

// The bytes C3 A9 are valid UTF-8 for U+00E9 and become 0x82. A lone 0x82 is not valid UTF-8 and
// comes back as it is.
std::string Utf8ToCp437IfUnicode(std::string_view text) {
  const std::optional<std::u32string> code_points = UnicodeIfUtf8(text);
  return code_points ? UnicodeToCp437Text(*code_points) : std::string(text);
}

char32_t CapitalInCp437(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - (U'a' - U'A');
  // Every code point whose simple upper-case mapping is a CP437 capital
  // other than A to Z, from Unicode's character database.
  struct Pair {
    char32_t small;
    char32_t capital;
  };
  static constexpr Pair kPairs[] = {
      {U'\u00E4', U'\u00C4'}, {U'\u00E5', U'\u00C5'}, {U'\u00E6', U'\u00C6'},  // ä å æ
      {U'\u00E7', U'\u00C7'}, {U'\u00E9', U'\u00C9'}, {U'\u00F1', U'\u00D1'},  // ç é ñ
      {U'\u00F6', U'\u00D6'}, {U'\u00FC', U'\u00DC'},                          // ö ü
      {U'\u0131', U'I'},      {U'\u017F', U'S'},                               // dotless i, long s
      {U'\u03B3', U'\u0393'}, {U'\u03B8', U'\u0398'}, {U'\u03D1', U'\u0398'},  // γ θ ϑ
      {U'\u03C2', U'\u03A3'}, {U'\u03C3', U'\u03A3'},                          // ς σ
      {U'\u03C6', U'\u03A6'}, {U'\u03D5', U'\u03A6'}, {U'\u03C9', U'\u03A9'},  // φ ϕ ω
  };
  // Two small letters may share a capital, as both sigmas do, so the table can't be searched
  // backwards for a small letter.
  for (const Pair& pair : kPairs) {
    if (pair.small == c) return pair.capital;
  }
  return c;
}

std::string StoredCapitals(std::string_view text) {
  std::string name;
  if (std::optional<std::u32string> code_points = UnicodeIfUtf8(text)) {
    // Raised while still code points, since the pairs are keyed by Unicode: U+00E9 becomes U+00C9,
    // stored as 0x90.
    for (char32_t& c : *code_points) c = CapitalInCp437(c);
    name = UnicodeToCp437Text(*code_points);
  } else {
    name = text;
    // Bytes above 127 stay, so a name that arrives with 0x82 keeps its small letter.
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
  }
  // This must follow the conversion, which can itself make control bytes: the arrow U+2190 becomes
  // 0x1B, the ESC byte.
  for (char& c : name) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the test for below 32 and
    // be blanked.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return name;
}

}  // namespace doortally
