// The key decoder: turns the bytes an xterm-class terminal sends into the
// (scan code, character code) pairs of the PC keyboard. Pure: it reads no
// terminal and keeps no state, so the reader decides what waiting means and
// the tests feed it byte strings.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/charset.h"
#include "console/key_stroke.h"

namespace doortally {

enum class DecodeStatus {
  kKey,       // `key` is the first key of the bytes; `length` bytes make it
  kNeedMore,  // the bytes so far start a longer sequence
  kInvalid,   // the first `length` bytes mean no key: skip them
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kNeedMore;
  KeyStroke key;
  std::size_t length = 0;
  friend bool operator==(const DecodeResult&, const DecodeResult&) = default;
};

// Decodes the first key of `bytes`. With `more_may_follow` false the reader
// has waited and nothing more came, so an unfinished sequence is settled: a
// lone Esc is the Esc key, "Esc O" is Alt+O, an unfinished UTF-8 character is
// dropped. Empty input needs more. A PC-ANSI terminal (kCp437) types CP437
// bytes, which are taken as they are, and sends DEL for its Delete key.
DecodeResult DecodeKey(std::string_view bytes, bool more_may_follow = true,
                       Charset charset = Charset::kUtf8);

// The pair of Ctrl-C, the user break.
inline constexpr KeyStroke kCtrlC{46, 3};

}  // namespace doortally
