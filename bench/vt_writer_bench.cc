// Benchmark of the VT writer on an editor-like screen: a full repaint (the
// first frame) against the frame after one Down key moves the highlight to
// the next entry and the door number changes. Counters give the bytes sent.
#include <benchmark/benchmark.h>

#include <string>

#include "console/vt_writer.h"

namespace doortally {
namespace {

constexpr std::uint8_t kFrameAttr = 0x1B, kNameAttr = 0x1F, kHighlightAttr = 0x4F;
constexpr int kNameWidth = 25, kFirstNameRow = 6, kNumberColumn = 70, kNumberRow = 10;

void Put(ScreenBuffer& screen, int column, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    CellAt(screen, Row(row), Column(column)) = Cell{static_cast<std::uint8_t>(c), attr};
    ++column;
  }
}

int EntryColumn(int entry) { return 2 + (entry / 14) * 26; }
int EntryRow(int entry) { return kFirstNameRow + entry % 14; }

void SetHighlight(ScreenBuffer& screen, int entry, std::uint8_t attr) {
  for (int c = 0; c < kNameWidth; ++c) {
    CellAt(screen, Row(EntryRow(entry)), Column(EntryColumn(entry) + c)).attr = attr;
  }
}

// Box frame, a title, 42 names in three columns, entry 0 highlighted.
ScreenBuffer EditorLikeScreen() {
  ScreenBuffer screen{};
  for (int row = 1; row <= kScreenRows; ++row) Put(screen, 1, row, std::string(80, ' '), 0x17);
  Put(screen, 1, 1, "\xC9" + std::string(78, '\xCD') + "\xBB", kFrameAttr);
  for (int row = 2; row < kScreenRows; ++row) {
    Put(screen, 1, row, "\xBA", kFrameAttr);
    Put(screen, 80, row, "\xBA", kFrameAttr);
  }
  Put(screen, 1, kScreenRows, "\xC8" + std::string(78, '\xCD') + "\xBC", kFrameAttr);
  Put(screen, 30, 3, "DoorTally door list editor", 0x1E);
  for (int entry = 0; entry < 42; ++entry) {
    Put(screen, EntryColumn(entry), EntryRow(entry), "EMPTY" + std::string(20, ' '), kNameAttr);
  }
  Put(screen, 60, kNumberRow, "Door:", 0x1E);
  Put(screen, kNumberColumn, kNumberRow, "001", 0x1E);
  SetHighlight(screen, 0, kHighlightAttr);
  return screen;
}

void BM_FullFrame(benchmark::State& state) {
  const ScreenBuffer screen = EditorLikeScreen();
  VtWriter writer;
  std::string out;
  for (auto _ : state) {
    writer.Invalidate();
    out.clear();
    writer.AppendFrame(out, screen, kNumberColumn, kNumberRow);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullFrame);

void BM_HighlightMove(benchmark::State& state) {
  ScreenBuffer screens[2] = {EditorLikeScreen(), EditorLikeScreen()};
  SetHighlight(screens[1], 0, kNameAttr);
  SetHighlight(screens[1], 1, kHighlightAttr);
  Put(screens[1], kNumberColumn, kNumberRow, "002", 0x1E);
  VtWriter writer;
  std::string out;
  writer.AppendFrame(out, screens[0], kNumberColumn, kNumberRow);
  std::size_t which = 0, bytes = 0;
  for (auto _ : state) {
    which ^= 1;  // Down, then Up, then Down ...: every frame moves the highlight
    out.clear();
    writer.AppendFrame(out, screens[which], kNumberColumn, kNumberRow);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HighlightMove);

}  // namespace
}  // namespace doortally

BENCHMARK_MAIN();
