/*
 * Runs the font data check over the shipped font, which must pass, and over copies damaged one way
 * each, which must be refused for the expected reason. Cases that spoil a table find it through
 * the font's own directory, so no table's place is written down here. The last test sends an empty
 * and a cut file through Font::Load, whose error must start with the file's path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/render/font.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> ShippedFont() {
  std::ifstream in("assets/fonts/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Be32(const unsigned char* p) {
  // Font numbers are stored high byte first; widening each byte before its shift keeps a top byte
  // of 0x80 or more out of a signed int's sign bit.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The offset of a table of the font, found through its directory.
uint32_t TableOffset(const std::vector<unsigned char>& f, const char* tag) {
  // A 12-byte header, then 16-byte records with the table's offset 8 bytes in: record 2 starts at
  // byte 44 and its offset at 52.
  const unsigned tables = f[4] << 8 | f[5];
  for (unsigned i = 0; i < tables; ++i)
    if (std::memcmp(&f[12 + 16 * i], tag, 4) == 0) return Be32(&f[12 + 16 * i + 8]);
  // Not fatal: the caller goes on with offset 0, but its test is already marked failed.
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

TEST(TrueTypeData, TheShippedFontPasses) {
  const std::vector<unsigned char> font = ShippedFont();
  ASSERT_GT(font.size(), 100000u);
  std::string why;
  EXPECT_TRUE(CheckTrueTypeData(font.data(), font.size(), why)) << why;
}

struct Damage {
  const char* name;
  std::function<void(std::vector<unsigned char>&)> apply;
  // Only a part of the message, so the wording around it may change.
  const char* reason;
};

class DamagedFontTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFontTest, IsRefusedWithWhatIsWrong) {
  std::vector<unsigned char> font = ShippedFont();
  GetParam().apply(font);
  std::string why;
  EXPECT_FALSE(CheckTrueTypeData(font.data(), font.size(), why));
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFontTest,
    ::testing::Values(
        Damage{"Empty", [](auto& f) { f.clear(); }, "the file is empty"},
        Damage{"ShorterThanItsHeader", [](auto& f) { f.resize(11); }, "shorter than a font"},
        Damage{"CutInItsDirectory", [](auto& f) { f.resize(40); }, "table directory"},
        Damage{"CutAfterItsDirectory", [](auto& f) { f.resize(4096); },
               "runs past the end of the file (4096 bytes)"},
        Damage{"CutInHalf", [](auto& f) { f.resize(f.size() / 2); }, "runs past the end"},
        Damage{"OneByteShort", [](auto& f) { f.pop_back(); }, "runs past the end"},
        Damage{"NotAFont", [](auto& f) { std::memcpy(f.data(), "GIF8", 4); },
               "doesn't start as a TrueType font"},
        Damage{"AnOddGlyphPlaceFormat", [](auto& f) { f[TableOffset(f, "head") + 51] = 7; },
               "'loca' table doesn't hold"},
        Damage{"NoHorizontalMetrics",
               [](auto& f) {
                 // The last two bytes of the 36-byte table count the horizontal metrics.
                 const uint32_t hhea = TableOffset(f, "hhea");
                 f[hhea + 34] = f[hhea + 35] = 0;
               },
               "'hmtx' table doesn't hold"},
        Damage{"ACharacterMapOutsideItsTable",
               [](auto& f) {
                 const uint32_t cmap = TableOffset(f, "cmap");
                 // A 4-byte header and the record's two 16-bit ids come before this offset.
                 std::memset(&f[cmap + 8], 0x7f, 4);  // the first subtable's offset
               },
               "subtable 0 lies outside the map"},
        Damage{"AGlyphPastItsTable",
               [](auto& f) {
                 const uint32_t loca = TableOffset(f, "loca");
                 std::memset(&f[loca + 8], 0xff, 4);
               },
               "lies outside the 'glyf' table"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontLoad, AnEmptyOrCutFileIsAnErrorNamingIt) {
  const TempDir dir("sb-font");
  const fs::path empty = dir.path() / "Empty.ttf", cut = dir.path() / "Cut.ttf";
  std::ofstream{empty};
  const std::vector<unsigned char> font = ShippedFont();
  // The temporary stream closes as the statement ends, so the bytes are on file before Load reads
  // them.
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), 30000);
  for (const fs::path& file : {empty, cut}) {
    std::string error;
    EXPECT_EQ(Font::Load(file, error), nullptr);
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(error.rfind(file.string() + ": not a usable TrueType font: ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace sb::testing
