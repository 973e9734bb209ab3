#include "shell/door_number.h"

#include <gtest/gtest.h>

#include <string>

namespace doortally {
namespace {

TEST(DoorNumberTest, Conversions) {
  struct Row {
    std::string text;
    int value;
  };
  const Row rows[] = {
      {"7", 7},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"$0a", 10},    // each hexadecimal letter in either case
      {"$0A", 10},
      {"$bCdE", -17186},
      {"-$10", -16},
      {"999", 999},
      {"1000", 1000},
      {"0", 0},
      {"", 0},
      {"+", 0},
      {"$", 0},
      {"7x", 0},      // not wholly a number
      {"x7", 0},
      {" 7", 0},
      {"7.0", 0},
      {"1F", 0},      // hexadecimal needs the dollar sign
      {"$G", 0},
      {"65543", 7},   // beyond 16 bits: the low 16 bits count
      {"32768", -32768},
      {"2147483647", -1},
      {"-2147483648", 0},
      {"2147483648", 0},  // beyond a signed 32-bit value
      {"99999999999", 0},
      {"$FFFFFFFF", -1},
      {"$100000000", 0},
      {"$10007", 7},
  };
  for (const Row& row : rows) EXPECT_EQ(ParseDoorNumber(row.text), row.value) << row.text;
}

}  // namespace
}  // namespace doortally
