// The platform's side of the terminal that the VT back end (terminal_vt.cc)
// draws on and reads keys from: the terminal of standard input and output in
// raw mode, its size and its resizes, and its bytes both ways. The VT
// writer's frames and the key decoder's bytes are the same on every
// platform; only this device differs (terminal_device_posix.cc: termios;
// terminal_device_win32.cc: the console's virtual-terminal modes).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/charset.h"

namespace doortally {

struct TerminalSize {
  int columns;
  int rows;
};

// What a read of the terminal's input gave.
enum class InputEvent {
  kBytes,     // bytes were appended
  kTimedOut,  // none came in time
  kResized,   // the terminal changed its size first (the resize is taken)
};

class TerminalDevice {
 public:
  // Gives back the modes as they were before Open.
  virtual ~TerminalDevice() = default;

  // The terminal's size in cells; none when it cannot tell.
  virtual std::optional<TerminalSize> Size() const = 0;
  // True once for each resize that came since the last call or read.
  virtual bool TakeResize() = 0;
  // Waits for input for up to `timeout` (none: for ever) and appends what
  // came to `into`. A user break, also one that lands while it waits,
  // throws UserBreak, as does an input that has gone away (end of input,
  // hang-up).
  virtual InputEvent Read(std::string& into, std::optional<std::chrono::milliseconds> timeout) = 0;
  // Writes all of `bytes`, as standard_streams.h's WriteToStream does;
  // false when the terminal takes no more or a break cut the write.
  virtual bool Write(std::string_view bytes) = 0;

  // The terminal of standard input and output, in raw mode (no echo, no
  // line editing, Ctrl-C read as a key) until the object is destroyed, its
  // bytes both ways in `charset` (a console's output is set to its code
  // page and its keys made its bytes; a POSIX terminal is taken to speak
  // it). Error 152 when there is none that speaks VT; throws only before it
  // has changed anything.
  static std::unique_ptr<TerminalDevice> Open(Charset charset);
};

}  // namespace doortally
