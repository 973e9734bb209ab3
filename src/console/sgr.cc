/*
 * Builds a terminal colour sequence from an attribute byte: AnsiColor swaps the red and blue bits,
 * SgrForAttr adds brightness and blink.
 */
#include "console/sgr.h"

namespace doortally {
namespace {

int AnsiColor(int pc_color) {
  return (pc_color & 2) | ((pc_color & 1) << 2) | ((pc_color & 4) >> 2);
}

}  // namespace

std::string SgrForAttr(std::uint8_t attr, Charset charset) {
  if (attr == kDefaultAttr) return "\x1b[0m";
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  const bool bright = (foreground & 8) != 0;
  std::string sgr = "\x1b[0;";
  // Attribute 0x1E, yellow on blue, gives 0;93;44 for UTF-8 and 0;1;33;44 for CP437.
  if (bright && charset == Charset::kCp437) sgr += "1;";
  sgr +=
      std::to_string((bright && charset == Charset::kUtf8 ? 90 : 30) + AnsiColor(foreground & 7));
  sgr += ';';
  sgr += std::to_string(40 + AnsiColor(background));
  if (attr & 0x80) sgr += ";5";
  sgr += 'm';
  return sgr;
}

}  // namespace doortally
