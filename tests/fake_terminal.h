// A terminal for tests: it serves a script of keystrokes and records every
// frame it is asked to show. When the script runs out it throws, so a test
// whose code waits for one key too many fails instead of hanging.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "console/terminal.h"

namespace doortally::testing {

// F1, a key that means nothing to the editor (the others are in terminal.h).
inline constexpr KeyStroke kF1{59, 0};

// A typed character as the keyboard gives it (the scan code does not matter
// to DoorTally for these).
inline KeyStroke Typed(char ch) { return KeyStroke{0x1E, static_cast<std::uint8_t>(ch)}; }
inline std::vector<KeyStroke> TypedText(std::string_view text) {
  std::vector<KeyStroke> keys;
  for (char ch : text) keys.push_back(Typed(ch));
  return keys;
}

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

struct Frame {
  ScreenBuffer screen;
  int cursor_column;
  int cursor_row;
};

class FakeTerminal : public Terminal {
 public:
  explicit FakeTerminal(std::vector<KeyStroke> keys) : keys_(std::move(keys)) {}

  void Show(const ScreenBuffer& screen, int cursor_column, int cursor_row) override {
    frames_.push_back({screen, cursor_column, cursor_row});
  }
  KeyStroke ReadKeystroke() override {
    if (next_ >= keys_.size()) throw ScriptExhausted();
    return keys_[next_++];
  }

  const std::vector<Frame>& frames() const { return frames_; }
  std::size_t keys_read() const { return next_; }

 private:
  std::vector<KeyStroke> keys_;
  std::size_t next_ = 0;
  std::vector<Frame> frames_;
};

// Attaches a fake terminal to the keyboard for one scope.
class ScopedFakeTerminal {
 public:
  explicit ScopedFakeTerminal(std::vector<KeyStroke> keys) : terminal_(std::move(keys)) {
    AttachTerminal(&terminal_);
  }
  ~ScopedFakeTerminal() { AttachTerminal(nullptr); }
  ScopedFakeTerminal(const ScopedFakeTerminal&) = delete;
  ScopedFakeTerminal& operator=(const ScopedFakeTerminal&) = delete;
  FakeTerminal& terminal() { return terminal_; }

 private:
  FakeTerminal terminal_;
};

}  // namespace doortally::testing
