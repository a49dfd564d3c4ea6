/*
 * Checks three ways of reading JSON. QuickParseJson handles common input and declines the rest,
 * ParseJson gives the full result or a located error and refuses repeated keys, and ReadJsonObject
 * reads a file that must hold one object. The tests tie them together: the quick parser has to
 * agree with nlohmann's parser wherever it accepts, ParseJson has to read valid text that the
 * quick one declines, and the file reader's parse errors have to match ParseJson's apart from the
 * file name.
 */
#include "platform/data/json_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace sb {
namespace {

using Json = nlohmann::json;

TEST(QuickJsonTest, ReadsWhatNlohmannReadsWithTheSameTypes) {
  // Includes whole numbers just past 64 bits on either side, such as 18446744073709551616, which
  // nlohmann turns into floating point; the quick parser has to do the same.
  for (const char* text : {
           R"({"a": [1, -2, 3.5, -0, 0.0, 1e3, 2E-2, 18446744073709551615, -9223372036854775808],
               "b": {"c": true, "d": false, "e": null}, "s": "tab\t \"q\" \\ \/ \n \b\f\r"})",
           "\"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80\"", R"(  [ ]  )", R"({})",
           "18446744073709551616", "-9223372036854775809", "12345678901234567890123"}) {
    const Json full = Json::parse(text);
    Json quick;
    ASSERT_TRUE(QuickParseJson(text, quick)) << text;
    EXPECT_EQ(quick.dump(), full.dump()) << text;
    EXPECT_EQ(quick.type(), full.type()) << text;
  }
  // The type comparison above sees only the outermost value, and a dump prints signed and unsigned
  // 1 alike, so the number types inside an array are checked one by one.
  Json quick;
  ASSERT_TRUE(QuickParseJson("[18446744073709551615, -1, 1, 1.0]", quick));
  EXPECT_TRUE(quick[0].is_number_unsigned());
  EXPECT_TRUE(quick[1].is_number_integer() && !quick[1].is_number_unsigned());
  EXPECT_TRUE(quick[2].is_number_unsigned());
  EXPECT_TRUE(quick[3].is_number_float());
}

TEST(QuickJsonTest, DeclinesWhatItDoesNotHandleAndParseJsonStillReadsIt) {
  // Declined doesn't mean invalid: the escaped letter and the text with a byte order mark are good
  // JSON. The byte strings are bad UTF-8: an overlong form, a surrogate, and a code point above
  // U+10FFFF.
  for (const char* text : {"\"\\u00e9\"", "\xef\xbb\xbf{}", "1e400", "[1,]", "{\"a\" 1}", "01",
                           "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "tru", ""}) {
    Json doc;
    EXPECT_FALSE(QuickParseJson(text, doc)) << text;
    // A parse that stops halfway, as in "[1,]", must not leave a partial value behind.
    EXPECT_TRUE(doc.is_null());
  }
  Json doc;
  std::string error;
  EXPECT_TRUE(ParseJson("f.json", "\"\\u00e9\"", doc, error));
  EXPECT_EQ(doc.get<std::string>(), "\xc3\xa9");
  EXPECT_TRUE(ParseJson("f.json", "\xef\xbb\xbf{\"a\": 1}", doc, error));
  EXPECT_FALSE(ParseJson("f.json", "1e400", doc, error));
  EXPECT_EQ(error, "f.json: /: invalid JSON: number overflow parsing '1e400'");
  // ParseJson accepts 1000 levels; the limit on nested objects belongs to the scene loader.
  std::string deep(1000, '[');
  deep += std::string(1000, ']');
  EXPECT_TRUE(ParseJson("f.json", deep, doc, error));
}

// Locations are JSON Pointers, in which ~ is written ~0 and / is written ~1, so the key a~/b shows
// up as a~0~1b. The last case holds an escape, which the quick parser declines, so repeats must be
// found on that route as well.
TEST(ParseJsonTest, AKeyGivenTwiceInOneObjectIsAnErrorNamingTheObject) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"k": 1, "k": [2]})", "f.json: /: key \"k\" appears twice"},
      {R"({"objects": [{"name": "A"}, {"name": "B", "x": {"a~/b": {"y": 1, "y": 1}}}]})",
       "f.json: /objects/1/x/a~0~1b: key \"y\" appears twice"},
      {R"([[1, 2], {"s": "\u00e9", "s": "e"}])", "f.json: /1: key \"s\" appears twice"},
  };
  for (const auto& c : cases) {
    Json doc;
    std::string error;
    EXPECT_FALSE(ParseJson("f.json", c.text, doc, error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(doc.is_null());
  }
  Json doc;
  std::string error;
  // The same key in different objects is fine, even when one object lies inside the other.
  EXPECT_TRUE(ParseJson("f.json", R"([{"k": 1}, {"k": 2}, {"a": {"k": 3}, "k": 4}])", doc, error));
}

// A file that holds one object: every failure says what went wrong without the file's name,
// which the caller gives first; the parse errors are ParseJson's without it.
TEST(ReadJsonObjectTest, EachFailureHasOneMessageAfterTheFileName) {
  testing::TempDir dir("sb-json");
  const struct {
    const char* text;  // null: no such file; "": the path is a folder
    const char* error;
  } cases[] = {
      {nullptr, "can't be opened"},
      {"", "can't be opened"},
      {"[1, 2]", "expected an object"},
      {R"({"a": )", "/: invalid JSON at line 1, column 7"},
      {R"({"k": 1, "k": 2})", "/: key \"k\" appears twice"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new number for each case keeps one case's file or folder from being found by the next.
    const std::filesystem::path path = dir.path() / ("f" + std::to_string(n++) + ".json");
    if (c.text && *c.text) {
      std::ofstream(path) << c.text;
    } else if (c.text) {
      std::filesystem::create_directory(path);
    }
    Json doc;
    std::string error;
    EXPECT_FALSE(ReadJsonObject(path, doc, error)) << path;
    // Tests for a prefix, because the parser's own wording follows the column.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << path << " gave " << error;
    if (error[0] == '/') {  // a parse error: ParseJson's, without the name
      std::string withName;
      EXPECT_FALSE(ParseJson("f.json", c.text, doc, withName));
      EXPECT_EQ(withName, "f.json: " + error);
    }
  }
  std::ofstream(dir.path() / "ok.json") << R"({"a": [1]})";
  Json doc;
  std::string error;
  // Asserted, since the next check reads into the document.
  ASSERT_TRUE(ReadJsonObject(dir.path() / "ok.json", doc, error)) << error;
  EXPECT_EQ(doc["a"][0], 1);
}

}  // namespace
}  // namespace sb
