// The entry points of DoorTally's fuzz targets: each takes arbitrary bytes
// and exercises one reader of outside input, aborting on any broken promise.
// libfuzzer_main.cc makes one libFuzzer binary of each; the test suite
// replays every corpus through them in ordinary builds too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doortally::fuzz {

int FuzzDoorNumber(const std::uint8_t* data, std::size_t size);
int FuzzDropFile(const std::uint8_t* data, std::size_t size);
int FuzzDoorRecord(const std::uint8_t* data, std::size_t size);
int FuzzTemplate(const std::uint8_t* data, std::size_t size);
int FuzzKeyDecoder(const std::uint8_t* data, std::size_t size);
int FuzzBoardDoorFile(const std::uint8_t* data, std::size_t size);
int FuzzHistoryLine(const std::uint8_t* data, std::size_t size);
int FuzzHistorySummary(const std::uint8_t* data, std::size_t size);
int FuzzWebPage(const std::uint8_t* data, std::size_t size);
int FuzzIniStream(const std::uint8_t* data, std::size_t size);

}  // namespace doortally::fuzz
