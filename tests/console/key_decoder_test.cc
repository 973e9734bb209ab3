// The key decoder: byte sequences of real terminals to PC key pairs.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

namespace doortally {

void PrintTo(const DecodeResult& result, std::ostream* os) {
  static constexpr const char* kStatus[] = {"key", "need more", "invalid"};
  *os << kStatus[static_cast<int>(result.status)] << " " << int(result.key.scan) << "/"
      << int(result.key.ch) << " length " << result.length;
}

namespace {

struct KeyCase {
  std::string_view bytes;
  KeyStroke key;
};

// Spelled out here, not taken from terminal.h, so that a slip in that table
// shows up as a wrong key.
constexpr KeyStroke kUp{72, 0}, kDown{80, 0}, kRight{77, 0}, kLeft{75, 0};
constexpr KeyStroke kHome{71, 0}, kEnd{79, 0}, kPgUp{73, 0}, kPgDn{81, 0};
constexpr KeyStroke kIns{82, 0}, kDel{83, 0};

const KeyCase kSequences[] = {
    {"\x1b[A", kUp},
    {"\x1bOA", kUp},
    {"\x1b[B", kDown},
    {"\x1bOB", kDown},
    {"\x1b[C", kRight},
    {"\x1bOC", kRight},
    {"\x1b[D", kLeft},
    {"\x1bOD", kLeft},
    {"\x1b[H", kHome},
    {"\x1bOH", kHome},
    {"\x1b[1~", kHome},
    {"\x1b[7~", kHome},
    {"\x1b[F", kEnd},
    {"\x1bOF", kEnd},
    {"\x1b[4~", kEnd},
    {"\x1b[8~", kEnd},
    {"\x1b[2~", kIns},
    {"\x1b[3~", kDel},
    {"\x1b[5~", kPgUp},
    {"\x1b[6~", kPgDn},
    {"\x1bOP", {59, 0}},
    {"\x1bOS", {62, 0}},
    {"\x1b[11~", {59, 0}},
    {"\x1b[15~", {63, 0}},
    {"\x1b[17~", {64, 0}},
    {"\x1b[21~", {68, 0}},
    {"\x1b[[A", {59, 0}},
    {"\x1b[1;5A", kUp},
    {"\x1b[1;2B", kDown},
    {"\x1b[5;3~", kPgUp},
    {"\x1b[3;5~", kDel},
    {"\x1b[1;2P", {59, 0}},
    {"\x1bO5C", kRight},
    {"\x1b"
     "a",
     {30, 0}},
    {"\x1bZ", {44, 0}},
    {"\x1bq", {16, 0}},
    {"\x1b[Z", {15, 0}},
    {"\x1b[@", kIns},  // ANSI-BBS terminals
    {"\x1b[K", kEnd},
    {"\x1b[V", kPgUp},
    {"\x1b[U", kPgDn},
};

TEST(KeyDecoderTest, EscapeSequencesGiveTheirPcPairs) {
  for (const KeyCase& c : kSequences) {
    const DecodeResult result = DecodeKey(c.bytes);
    EXPECT_EQ(result, (DecodeResult{DecodeStatus::kKey, c.key, c.bytes.size()}))
        << testing::PrintToString(c.bytes);
    // Cut anywhere, the sequence needs more bytes; followed by another key, it
    // takes only its own.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      EXPECT_EQ(DecodeKey(c.bytes.substr(0, cut)).status, DecodeStatus::kNeedMore)
          << testing::PrintToString(c.bytes.substr(0, cut));
    }
    EXPECT_EQ(DecodeKey(std::string(c.bytes) + "x").length, c.bytes.size());
  }
}

TEST(KeyDecoderTest, SingleBytesGiveTheirPcPairs) {
  const KeyCase cases[] = {
      {"\r", {28, 13}}, {"\n", {28, 13}},   {"\x7f", {14, 8}}, {"\x08", {14, 8}},
      {"\t", {15, 9}},  {"\x01", {30, 1}},  {"\x03", kCtrlC},  {"\x1a", {44, 26}},
      {"a", {30, 'a'}}, {"A", {30, 'A'}},   {"z", {44, 'z'}},  {"1", {2, '1'}},
      {"!", {2, '!'}},  {"0", {11, '0'}},   {"=", {13, '='}},  {"~", {41, '~'}},
      {" ", {57, ' '}}, {"\\", {43, '\\'}}, {"/", {53, '/'}},  {"'", {40, '\''}},
      {"p", {25, 'p'}}, {"M", {50, 'M'}},   {"}", {27, '}'}},  {"\x1c", {43, 28}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DecodeKey(c.bytes), (DecodeResult{DecodeStatus::kKey, c.key, 1}))
        << testing::PrintToString(c.bytes);
  }
  for (int ch = 0x20; ch < 0x7F; ++ch) {  // no printable key lacks its scan code
    EXPECT_NE(DecodeKey(std::string(1, static_cast<char>(ch))).key.scan, 0) << char(ch);
  }
}

TEST(KeyDecoderTest, TypedUnicodeBecomesItsCp437Code) {
  EXPECT_EQ(DecodeKey("\xc3\xa9"), (DecodeResult{DecodeStatus::kKey, {0, 0x82}, 2}));      // é
  EXPECT_EQ(DecodeKey("\xc3\xbc"), (DecodeResult{DecodeStatus::kKey, {0, 0x81}, 2}));      // ü
  EXPECT_EQ(DecodeKey("\xc3\xb1z"), (DecodeResult{DecodeStatus::kKey, {0, 0xA4}, 2}));     // ñ
  EXPECT_EQ(DecodeKey("\xe2\x96\x91"), (DecodeResult{DecodeStatus::kKey, {0, 0xB0}, 3}));  // ░
  EXPECT_EQ(DecodeKey("\xe2\x82\xac"),
            (DecodeResult{DecodeStatus::kInvalid, {}, 3}));  // € lacks one
  EXPECT_EQ(DecodeKey("\xf0\x9f\x98\x80"), (DecodeResult{DecodeStatus::kInvalid, {}, 4}));
  EXPECT_EQ(DecodeKey("\xc3").status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeKey("\xc3", false), (DecodeResult{DecodeStatus::kInvalid, {}, 1}));
  EXPECT_EQ(DecodeKey("\xff"), (DecodeResult{DecodeStatus::kInvalid, {}, 1}));
  EXPECT_EQ(DecodeKey("\xc3(").length, 1u);  // a broken character loses only its lead byte
}

// A PC-ANSI terminal types CP437 bytes and sends DEL for Delete; the rest
// decodes as on any terminal.
TEST(KeyDecoderTest, PcAnsiTerminalsTypeCp437BytesAndDelForDelete) {
  const KeyCase cases[] = {
      {"\x82", {0, 0x82}}, {"\xb0", {0, 0xB0}}, {"\xff", {0, 0xFF}},  {"\xc3", {0, 0xC3}},
      {"\x7f", kDel},      {"\x08", {14, 8}},   {"a", {30, 'a'}},     {"\r", {28, 13}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DecodeKey(c.bytes, true, Charset::kCp437),
              (DecodeResult{DecodeStatus::kKey, c.key, 1}))
        << testing::PrintToString(c.bytes);
  }
  // A UTF-8 pair is two CP437 characters there.
  EXPECT_EQ(DecodeKey("\xc3\xa9", true, Charset::kCp437).length, 1u);
  for (const KeyCase& c : kSequences) {
    EXPECT_EQ(DecodeKey(c.bytes, true, Charset::kCp437).key, c.key);
  }
}

TEST(KeyDecoderTest, WaitingSettlesUnfinishedEscapes) {
  const KeyStroke esc{1, 27};
  EXPECT_EQ(DecodeKey("\x1b").status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeKey("\x1b", false), (DecodeResult{DecodeStatus::kKey, esc, 1}));
  EXPECT_EQ(DecodeKey("\x1b[", false), (DecodeResult{DecodeStatus::kKey, esc, 1}));
  EXPECT_EQ(DecodeKey("\x1b[1;5", false), (DecodeResult{DecodeStatus::kKey, esc, 1}));
  EXPECT_EQ(DecodeKey("\x1bO", false), (DecodeResult{DecodeStatus::kKey, {24, 0}, 2}));  // Alt+O
  // Esc followed by a key that starts no sequence is Esc, then that key.
  EXPECT_EQ(DecodeKey("\x1b\x1b[A"), (DecodeResult{DecodeStatus::kKey, esc, 1}));
  EXPECT_EQ(DecodeKey("\x1b\r"), (DecodeResult{DecodeStatus::kKey, esc, 1}));
}

TEST(KeyDecoderTest, SequencesWithoutAKeyAreSkippedWhole) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"\x1b[99~", 5},         // an unknown key
      {"\x1b[<0;12;5Mx", 10},  // a mouse report
      {"\x1b[?1;2c", 7},       // a device attributes reply
      {"\x1b[1$A", 5},         // an intermediate byte
      {"\x1bOX", 3},
      {"\x1b[1\r", 3},                 // cut by a control byte, which stays a key of its own
      {std::string_view("\0", 1), 1},  // NUL (Ctrl-Space)
  };
  for (const auto& [bytes, length] : cases) {
    EXPECT_EQ(DecodeKey(bytes), (DecodeResult{DecodeStatus::kInvalid, {}, length}))
        << testing::PrintToString(bytes);
  }
  // Endless parameters are garbage, not a key still arriving.
  EXPECT_EQ(DecodeKey("\x1b[" + std::string(60, '1')).status, DecodeStatus::kInvalid);
}

// The reader loops on the decoder: every answer must make progress, and
// after a wait it must settle.
TEST(KeyDecoderTest, AlwaysMakesProgressOnRandomBytes) {
  std::mt19937 random(25);
  const std::string alphabet =
      "\x1b[O;~1234569ABCDHFPQSZ<?$\r\x7f\x03"
      "az\xc3\xa9\xe2\x82\xac\xff";
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int size = std::uniform_int_distribution<int>(1, 8)(random);
    for (int i = 0; i < size; ++i) {
      bytes += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    for (bool more : {true, false}) {
      const DecodeResult result = DecodeKey(bytes, more);
      if (result.status == DecodeStatus::kNeedMore) {
        ASSERT_TRUE(more) << testing::PrintToString(bytes);
        continue;
      }
      ASSERT_GE(result.length, 1u) << testing::PrintToString(bytes);
      ASSERT_LE(result.length, bytes.size()) << testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace doortally
