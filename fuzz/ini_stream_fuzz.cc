#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "text/ini_lines.h"
#include "text/ini_stream.h"

namespace doortally::fuzz {
namespace {

// What a parse handed its handler, and what it returned.
struct Parse {
  std::vector<std::string> calls;
  int result = 0;
};

// A key whose name is "refuse" makes the handler give 0, so that the line
// of a handler's refusal is compared too.
int Record(void* user, const char* section, const char* name, const char* value) {
  auto& calls = *static_cast<std::vector<std::string>*>(user);
  calls.push_back(std::string(section) + '\n' + name + '\n' + value);
  return std::string_view(name) != "refuse";
}

Parse Run(std::string_view text, decltype(&ini_parse_stream) parse) {
  Parse run;
  IniLines lines{text};
  run.result = parse(NextIniLine, &lines, Record, &run.calls);
  return run;
}

int OurParse(ini_reader reader, void* stream, ini_handler handler, void* user) {
  return ParseIniStream(reader, stream, handler, user);
}

}  // namespace

// The Windows build's INI reader reads every text as the library does that
// it stands in for: the same keys in the same sections, the same error line.
int FuzzIniStream(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Parse library = Run(text, ini_parse_stream);
  const Parse ours = Run(text, OurParse);
  FUZZ_CHECK(ours.result == library.result && ours.calls == library.calls);
  return 0;
}

}  // namespace doortally::fuzz
