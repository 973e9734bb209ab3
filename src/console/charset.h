// The two ways DoorTally speaks to a terminal. Today's terminals take UTF-8
// and show every CP437 glyph through Unicode. The PC-ANSI terminals of BBS
// callers and sysops (SyncTERM, NetRunner, ANSI.SYS and its kin) take the
// screen's CP437 bytes as they are, know the eight colours with bold and blink
// but no bright colour codes, and send their own codes for some keys.
#pragma once

#include <cstdint>
#include <optional>

namespace doortally {

enum class Charset { kUtf8, kCp437 };

// The setting that chooses: "cp437" or "utf-8", in any letter case.
inline constexpr char kCharsetSetting[] = "DOORTALLY_CHARSET";

// The charset that the setting's value and TERM choose (either may be null).
// A setting unset or empty leaves it to TERM: CP437 for a PC-ANSI terminal
// (syncterm, ansi-bbs, ansi, pcansi..., ansi.sys...), UTF-8 for any other,
// whatever the locale. Nothing for a setting of any other value.
std::optional<Charset> ChosenCharset(const char* setting, const char* term);

// What a PC-ANSI terminal is sent for a cell's byte: the byte itself, or, for
// a glyph in the control range or 0x7F (which such a terminal would act on
// instead of drawing), the nearest printable character.
std::uint8_t PrintableCp437(std::uint8_t byte);

}  // namespace doortally
