// Code page 437, the character set of DoorTally's files and screens, and its
// Unicode counterparts, for showing cells on a UTF-8 terminal and for taking
// UTF-8 text (typed keys, Linux boards' drop files) into CP437.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doortally {

// The glyph of each CP437 byte, the control range included (0x01 is U+263A).
// Byte 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);
// The CP437 byte for this character, if there is one; ASCII maps to itself.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);
// CP437 bytes to UTF-8, every byte by its glyph.
std::string Cp437ToUtf8(std::string_view bytes);
// Valid UTF-8 holding at least one non-ASCII character is converted to CP437,
// characters without a CP437 form becoming '?'; anything else is taken as
// CP437 bytes already and comes back unchanged.
std::string Utf8ToCp437IfUnicode(std::string_view text);
// The code points of `text` when it is valid UTF-8 (ASCII included).
std::optional<std::u32string> DecodeUtf8Text(std::string_view text);
// The same, but only for text holding at least one non-ASCII character;
// nothing when it is to be taken as CP437 bytes.
std::optional<std::u32string> UnicodeIfUtf8(std::string_view text);
// Code points to CP437, those without a CP437 form becoming '?'.
std::string UnicodeToCp437Text(std::u32string_view code_points);
// The capital of a letter by Unicode's simple upper-case mapping, where code
// page 437 can show that capital (a to z, and among others é, ö, ü, ñ, ç, σ,
// γ, ı); any other code point comes back as it is, so a small letter whose
// capital CP437 lacks (ô, ÿ, α) is kept rather than lost to '?'.
char32_t CapitalInCp437(char32_t code_point);
// A name from outside (UTF-8, or CP437 bytes) as DoorTally stores one: in
// CP437, its letters in capitals (by CapitalInCp437, or a to z for CP437
// bytes), control characters as blanks, so that no escape sequence reaches
// a caller's screen.
std::string StoredCapitals(std::string_view text);

// Decodes one UTF-8 sequence at the start of `bytes`: the code point and the
// bytes used, or nothing when the bytes are not valid UTF-8. `length` is 0
// when more bytes are needed to decide.
struct Utf8Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;
};
std::optional<Utf8Decoded> DecodeUtf8(std::string_view bytes);

}  // namespace doortally
