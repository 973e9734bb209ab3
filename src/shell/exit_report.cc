/*
 * Builds the text a run ends with and writes it to standard output. ExitReport finds out whether
 * the output is a terminal, ExitReportText joins the lines from ReportLines and adds escape codes
 * if it is, and the whole goes out in one WriteToStream call. The error's words come from
 * ErrorText, which falls back to the table. The terminal form also depends on the console's
 * current attribute, shared state that is read while the text is built.
 */
#include "shell/exit_report.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/sgr.h"
#include "console/standard_streams.h"

namespace doortally {
namespace {

struct ErrorRow {
  int code;
  const char* text;
};

// The typos are the texts boards' sysops know: "CONNOT", "NON-EXISTANT".
constexpr ErrorRow kErrorTable[] = {
    {1, "INVALID FUNCTION NUMBER: NON-EXISTANT DOS FUNCTION"},
    {2, "FILE NOT FOUND"},
    {3, "PATH NOT FOUND"},
    {4, "TOO MANY OPEN FILES"},
    {5, "FILE ACCESS DENIED"},
    {6, "INVALID FILE HANDLE"},
    {12, "INVALID FILE ACCESS CODE: INVALID FILE MODE"},
    {15, "INVALID DRIVE NUMBER"},
    {16, "CANNOT REMOVE CURRENT DIRECTORY"},
    {17, "CONNOT RENAME ACROSS DRIVES"},
    {100, "DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"},
    {101, "DISK WRITE ERROR: DISK FULL ERROR"},
    {102, "FILE NOT ASSIGNED"},
    {103, "FILE NOT OPEN FOR ACCESS ERROR"},
    {104, "FILE NOT OPEN FOR INPUT ERROR"},
    {105, "FILE NOT OPEN FOR OUTPUT ERROR"},
    {106, "INVALID NUMERIC FORMAT INPUT"},
    {150, "DISK IS WRITE-PROTECTED"},
    {151, "UNKNOWN UNIT ERROR"},
    {152, "DRIVE NOT READY"},
    {153, "UNKNOWN COMMAND"},
    {154, "CRC ERROR IN DATA"},
    {155, "BAD DRIVE REQUEST STRUCTURE LENGTH"},
    {156, "DISK SEEK ERROR"},
    {157, "UNKNOWN MEDIA TYPE"},
    {158, "SECTOR NOT FOUND"},
    {159, "PRINTER OUT OF PAPER"},
    {160, "DEVICE WRITE FAULT"},
    {161, "DEVICE READ FAULT"},
    {162, "HARDWARE FAILURE"},
    {200, "DIVISION BY ZERO ERROR"},
    {201, "RANGE CHECK ERROR"},
    {202, "STACK OVERFLOW ERROR"},
    {203, "HEAP OVERFLOW ERROR"},
    {204, "INVALID POINTER OPERATION"},
    {205, "FLOATING POINT OVERFLOW"},
    {206, "FLOATING POINT UNDERFLOW"},
    {207, "INVALID FLOATING POINT OPERATION"},
    {208, "OVERLAY MANAGER NOT INSTALLED"},
    {209, "OVERLAY FILE READ ERROR"},
    {210, "OBJECT NOT INITIALIZED"},
    {211, "CALL TO ABSTRACT METHOD"},
    {212, "STREAM REGISTRATION ERROR"},
    {213, "COLLECTION INDEX OUT OF RANGE"},
    {214, "COLLECTION OVERFLOW ERROR"},
};

constexpr const char* kUnknownError = "UNKOWN ERROR";

}  // namespace

Text ErrorMessageFor(int code) {
  // The number is 16 bits wide, as the run-time scheme's is.
  const int number = code & 0xFFFF;
  // The search is linear, so the rows need no order, but of two rows with the same code only the
  // first would be found. A code of 65538 is looked up as 2, and -1 as 65535, which has no row.
  for (const ErrorRow& row : kErrorTable) {
    if (row.code == number) return Text(row.text);
  }
  return Text(kUnknownError);
}

// An empty message hands the choice to the table, so exit_code affects the words only then.
std::string ErrorText(const EndState& end) {
  return end.message.empty() ? ErrorMessageFor(end.exit_code).str() : end.message;
}

namespace {

// The report's lines: the banner, the notes and, after a run-time error, the
// error.
std::vector<std::string> ReportLines(const EndState& end, std::string_view banner,
                                     std::span<const std::string_view> notes) {
  std::vector<std::string> lines{std::string(banner)};
  lines.insert(lines.end(), notes.begin(), notes.end());
  // The flag alone decides, whatever exit_code holds. Code 2 without a message gives "ERROR :FILE
  // NOT FOUND", with no blank after the colon.
  if (end.run_error) lines.push_back("ERROR :" + ErrorText(end));
  return lines;
}

}  // namespace

std::string ExitReportText(const EndState& end, std::string_view banner, bool on_terminal,
                           std::span<const std::string_view> notes, Charset charset) {
  std::string text;
  // The last line gets its line feed too, so whatever follows the report starts on a fresh line.
  for (const std::string& line : ReportLines(end, banner, notes)) text += line + '\n';
  if (!on_terminal) return text;
  // Home and clear come before the colours, and the reset comes after the last line feed, so the
  // colours do not carry over to what the terminal shows next.
  return "\x1b[H\x1b[2J" + SgrForAttr(CurrentAttr(), charset) + text + "\x1b[0m";
}

void ExitReport(const EndState& end, std::string_view banner,
                std::span<const std::string_view> notes, Charset charset) {
  const std::string text =
      ExitReportText(end, banner, IsTerminal(StandardStream::kOutput), notes, charset);
  // A reader that never reads (a full pipe) holds the run only until a
  // user break.
  WriteToStream(StandardStream::kOutput, text);
}

}  // namespace doortally
