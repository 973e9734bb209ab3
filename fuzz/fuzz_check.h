// A check that holds in every build type, for the fuzz targets' promises. A
// broken promise aborts, which is how libFuzzer learns of it; the corpus
// replay of the test suite asks for an exception instead, so that it can name
// the input and the promise and go on with the next input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace doortally::fuzz {

struct BrokenPromise : std::logic_error {
  using std::logic_error::logic_error;
};

// Set by the corpus replay only.
inline bool throw_broken_promises = false;

[[noreturn]] inline void BreakPromise(const char* file, int line, const char* condition) {
  const std::string what =
      std::string(file) + ":" + std::to_string(line) + ": broken promise: " + condition;
  if (throw_broken_promises) throw BrokenPromise(what);
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

}  // namespace doortally::fuzz

#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) ::doortally::fuzz::BreakPromise(__FILE__, __LINE__, #condition); \
  } while (false)
