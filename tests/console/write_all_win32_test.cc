// WriteAll on Windows handles: all of a text through a pipe whose reader
// takes it slowly, false once the reader is gone, and a write blocked on a
// pipe nobody reads given up on a user break (its handler cancels the write
// from another thread, as signals_win32.cc does).
#include "console/write_all_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "files/break_flag.h"

namespace doortally {
namespace {

using namespace std::chrono_literals;

// An anonymous pipe with a small buffer, so that a long write blocks.
struct Pipe {
  Pipe() { CreatePipe(&read_end, &write_end, nullptr, 4096); }
  ~Pipe() {
    CloseReadEnd();
    CloseHandle(write_end);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseReadEnd() {
    if (read_end != nullptr) CloseHandle(std::exchange(read_end, nullptr));
  }
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
};

std::string Text(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(WriteAllWin32Test, EveryByteReachesASlowReader) {
  Pipe pipe;
  const std::string text = Text(1 << 20);
  std::string got;
  std::thread reader([&] {
    char buffer[1000];  // less than the writer's every write
    DWORD read = 0;
    while (ReadFile(pipe.read_end, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      got.append(buffer, read);
      if (got.size() == text.size()) break;
    }
  });
  EXPECT_TRUE(WriteAll(pipe.write_end, text));
  reader.join();
  EXPECT_TRUE(got == text) << got.size() << " bytes of " << text.size();
}

TEST(WriteAllWin32Test, AGoneReaderEndsTheWrite) {
  Pipe pipe;
  pipe.CloseReadEnd();
  EXPECT_FALSE(WriteAll(pipe.write_end, Text(100)));
}

TEST(WriteAllWin32Test, ABreakEndsAWriteThatNobodyReads) {
  Pipe pipe;
  std::future<bool> written =
      std::async(std::launch::async, [&] { return WriteAll(pipe.write_end, Text(1 << 20)); });
  std::this_thread::sleep_for(200ms);  // blocked by now: the pipe holds 4 KiB
  g_break_requested = 1;
  InterruptWriteUnderWay();
  const bool ended = written.wait_for(10s) == std::future_status::ready;
  if (!ended) pipe.CloseReadEnd();  // lets the write go, so the test can end
  g_break_requested = 0;
  EXPECT_TRUE(ended) << "the write went on after the break";
  EXPECT_FALSE(written.get());
}

}  // namespace
}  // namespace doortally
