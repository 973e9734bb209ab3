/*
 * Holds warnings in one function-local list; taking them swaps in an empty one, so each is handed
 * over once.
 */
#include "files/run_warnings.h"

#include <utility>

namespace doortally {
namespace {

std::vector<std::string>& Noted() {
  static std::vector<std::string> warnings;
  return warnings;
}

}  // namespace

void NoteRunWarning(std::string text) { Noted().push_back(std::move(text)); }

std::vector<std::string> TakeRunWarnings() { return std::exchange(Noted(), {}); }

}  // namespace doortally
