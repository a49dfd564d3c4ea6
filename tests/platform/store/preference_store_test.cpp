// The store's contract, run against every implementation; the file store is also closed and
// reopened between writing and reading.

#include "platform/store/preference_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "platform/core/log.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/sqlite_preference_store.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

// Reopening does nothing here, since the values live in the object and would be lost with it.
struct MemoryStores {
  std::unique_ptr<PreferenceStore> Open() { return std::make_unique<MemoryPreferenceStore>(); }
  void Reopen(std::unique_ptr<PreferenceStore>&) {}
};

// Owns the directory, so the database file survives while the store object is closed and replaced.
struct SqliteStores {
  testing::TempDir dir;
  std::unique_ptr<PreferenceStore> Open() {
    return std::make_unique<SqlitePreferenceStore>(dir.path());
  }
  void Reopen(std::unique_ptr<PreferenceStore>& store) {
    // Closes the old store before the new one opens. Assigning directly would open the second
    // while the first still had the file.
    store.reset();
    store = Open();
  }
};

// A variant holds one alternative at a time, so exactly one of the three setters runs.
void WriteValue(PreferenceStore& store, const std::string& key, const PrefValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) store.SetInt(key, *i);
  if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
  if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

// Reads through the typed getter of the value's own kind, with a default it cannot equal.
PrefValue ReadAsKindOf(const PreferenceStore& store, const std::string& key,
                       const PrefValue& like) {
  // The defaults (7, 7.0f and the byte 0x01) do not occur among the tested values, so a read that
  // fell back to its default cannot look like a success.
  switch (KindOf(like)) {
    case PrefKind::Int:
      return store.GetInt(key, 7);
    case PrefKind::Float:
      return store.GetFloat(key, 7.0f);
    case PrefKind::String:
      return store.GetString(key, "\x01");
  }
  return {};
}

// Each test on this fixture runs once per entry in StoreKinds. The tests write "this->" because
// the base class depends on the template parameter, and its members are not found by plain name.
template <class Stores>
class PreferenceStoreContract : public ::testing::Test {
 protected:
  void Reopen() { stores_.Reopen(store); }

  Stores stores_;
  // Must stay below stores_: its initializer calls stores_.Open(), and members are destroyed in
  // reverse, so the store closes before the directory goes away.
  std::unique_ptr<PreferenceStore> store = stores_.Open();
};

using StoreKinds = ::testing::Types<MemoryStores, SqliteStores>;
TYPED_TEST_SUITE(PreferenceStoreContract, StoreKinds);

// Writes everything first and reopens once, so for the file store the values read are those that
// came back from disk.
TYPED_TEST(PreferenceStoreContract, ValuesKeepTheirKindAndExactValue) {
  const std::pair<const char*, PrefValue> cases[] = {
      {"int zero", 0},
      {"int negative", -1},
      {"int min", std::numeric_limits<std::int32_t>::min()},
      {"int max", std::numeric_limits<std::int32_t>::max()},
      {"float integral", 1.0f},  // must not come back as the int 1
      {"float fraction", 0.1f},
      {"float negative", -2.5f},
      {"float max", std::numeric_limits<float>::max()},
      {"float denormal", std::numeric_limits<float>::denorm_min()},
      {"string empty", std::string()},
      {"string digits", std::string("42")},  // must not come back as the int 42
      {"string real", std::string("3.5")},
      {"string padded", std::string("  padded  ")},
      {"string unicode", std::string("Ünïcødé ✓ 日本語 🤖")},
      {"string controls", std::string("line\nbreak\ttab\r")},
      {"string quotes", std::string("\"double\" and 'single' and `back`")},
      {"string sql", std::string("'); DROP TABLE prefs; --")},
      {"string format", std::string("%s %n %d {} \\ C:\\path")},
  };
  for (const auto& [key, value] : cases) WriteValue(*this->store, key, value);
  this->Reopen();

  const std::vector<PrefEntry> entries = this->store->Entries();
  ASSERT_EQ(entries.size(), std::size(cases));
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(key);
    // The init capture gives the structured binding an ordinary name inside the lambda.
    const auto entry =
        std::find_if(entries.begin(), entries.end(),
                     [&wanted = key](const PrefEntry& e) { return e.key == wanted; });
    ASSERT_NE(entry, entries.end());
    // Comparing variants checks the kind as well as the value: int 1 and float 1.0f are unequal.
    // The line below repeats the check through the typed getter.
    EXPECT_EQ(entry->value, value);
    EXPECT_EQ(ReadAsKindOf(*this->store, key, value), value);
  }
}

// No conversion takes place between kinds: the string "7" read as an int gives 0, not 7, and the
// int 5 read as a float gives the default.
TYPED_TEST(PreferenceStoreContract, ReadOfAnotherKindYieldsTheDefault) {
  PreferenceStore& store = *this->store;
  store.SetInt("int", 5);
  store.SetFloat("float", 0.5f);
  store.SetString("string", "7");
  this->Reopen();
  PreferenceStore& reopened = *this->store;

  EXPECT_EQ(reopened.GetFloat("int", -1.5f), -1.5f);
  EXPECT_EQ(reopened.GetString("int", "none"), "none");
  EXPECT_EQ(reopened.GetInt("float", -3), -3);
  EXPECT_EQ(reopened.GetString("float"), "");
  EXPECT_EQ(reopened.GetInt("string"), 0);
  EXPECT_EQ(reopened.GetFloat("string"), 0.0f);
  EXPECT_EQ(reopened.GetInt("int"), 5);  // a mismatched read leaves the value alone
}

// A key has one value whatever its kind. If each kind were stored separately, the old int would
// still be readable and Entries would report two.
TYPED_TEST(PreferenceStoreContract, WritingAnotherKindReplacesTheValue) {
  this->store->SetInt("Music", 1);
  this->store->SetFloat("Music", 0.5f);
  this->Reopen();
  EXPECT_EQ(this->store->GetInt("Music", -1), -1);
  EXPECT_EQ(this->store->GetFloat("Music"), 0.5f);
  EXPECT_EQ(this->store->Entries().size(), 1u);
}

// Reading with a default must not store that default, so the store is still empty after all the
// reads.
TYPED_TEST(PreferenceStoreContract, MissingKeyYieldsTheDefaultAndCreatesNothing) {
  const PreferenceStore& store = *this->store;
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetInt("missing", 1), 1);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetFloat("missing", 0.5f), 0.5f);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "default"), "default");
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_TRUE(store.Entries().empty());
}

TYPED_TEST(PreferenceStoreContract, KeysMatchExactly) {
  this->store->SetInt("COINS", 500);
  this->store->SetInt("Selected Level", 3);
  this->store->SetInt("DAILY_BONUS_NUMBER_", 2);
  // The empty string is a valid key like any other.
  this->store->SetString("", "empty key");
  this->Reopen();

  // These differ from a stored key only in case, spaces or underscores. A lookup with SQL LIKE
  // would fail here, because it ignores ASCII case in SQLite and treats "_" as a wildcard for one
  // character.
  const char* nearMisses[] = {"coins",
                              "Coins",
                              "COINS ",
                              " COINS",
                              "SelectedLevel",
                              "Selected  Level",
                              "selected level",
                              "Selected Level ",
                              "DAILY_BONUS_NUMBER",
                              "DAILY_BONUS_NUMBER__"};
  for (const char* key : nearMisses) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(this->store->HasKey(key));
    EXPECT_EQ(this->store->GetInt(key, -1), -1);
  }
  EXPECT_EQ(this->store->GetInt("COINS"), 500);
  EXPECT_EQ(this->store->GetInt("Selected Level"), 3);
  EXPECT_EQ(this->store->GetInt("DAILY_BONUS_NUMBER_"), 2);
  EXPECT_EQ(this->store->GetString(""), "empty key");
}

TYPED_TEST(PreferenceStoreContract, HostileKeysAreStoredVerbatim) {
  const std::string keys[] = {
      "'; DROP TABLE prefs; --",
      "\" OR 1=1 --",
      "key with 'quotes' and \"more\"",
      "%s%n",
      "日本語のキー",
      "back\\slash",
  };
  this->store->SetInt("COINS", 1);
  // Each key is also its own value, so two mixed-up entries would be noticed.
  for (std::size_t i = 0; i < std::size(keys); ++i) this->store->SetString(keys[i], keys[i]);
  this->Reopen();

  EXPECT_EQ(this->store->GetInt("COINS"), 1);
  for (const std::string& key : keys) EXPECT_EQ(this->store->GetString(key), key);
  // The six keys plus COINS make seven entries. Deleting the one that looks like SQL must leave
  // six, which shows that it was taken as text in the delete as well.
  EXPECT_EQ(this->store->Entries().size(), std::size(keys) + 1);
  this->store->DeleteKey("'; DROP TABLE prefs; --");
  EXPECT_EQ(this->store->Entries().size(), std::size(keys));
}

TYPED_TEST(PreferenceStoreContract, DeleteKeyRemovesOnlyThatKey) {
  this->store->SetInt("ConsentAccepted", 1);
  this->store->SetString("DAILY_BONUS_LAST_TIME_", "2024-01-02T03:04:05+01:00");
  this->store->DeleteKey("DAILY_BONUS_LAST_TIME_");
  // Deleting a key that does not exist is allowed and changes nothing.
  this->store->DeleteKey("never written");
  this->Reopen();

  EXPECT_FALSE(this->store->HasKey("DAILY_BONUS_LAST_TIME_"));
  EXPECT_EQ(this->store->GetString("DAILY_BONUS_LAST_TIME_", "gone"), "gone");
  EXPECT_TRUE(this->store->HasKey("ConsentAccepted"));
  EXPECT_EQ(this->store->GetInt("ConsentAccepted"), 1);
}

TYPED_TEST(PreferenceStoreContract, DeleteAllEmptiesTheStoreAndLaterWritesWork) {
  this->store->SetInt("Vehicle1", 1);
  this->store->SetFloat("Sound", 0.5f);
  this->store->SetString("DAILY_BONUS_LAST_TIME_", "then");
  this->store->DeleteAll();
  // Reopening right after DeleteAll shows that the deletion itself was saved; the second reopening
  // does the same for the write that follows it.
  this->Reopen();
  EXPECT_TRUE(this->store->Entries().empty());
  EXPECT_FALSE(this->store->HasKey("Vehicle1"));

  this->store->SetInt("Vehicle2", 1);
  this->Reopen();
  EXPECT_EQ(this->store->GetInt("Vehicle2"), 1);
  EXPECT_FALSE(this->store->HasKey("Vehicle1"));
}

// Written out of order on purpose, so the sorted result cannot come from insertion order.
TYPED_TEST(PreferenceStoreContract, EntriesAreSortedByKeyBytes) {
  this->store->SetInt("score", 4);
  this->store->SetString("ä", "umlaut");
  this->store->SetInt("Vehicle2", 1);
  this->store->SetInt("coins", 9);
  this->store->SetInt("Vehicle10", 0);
  this->store->SetFloat("Music", 0.5f);
  this->store->SetInt("COINS", 500);
  this->store->SetInt("Selected Level", 2);
  this->Reopen();

  const std::vector<PrefEntry> entries = this->store->Entries();
  // Byte order puts capitals before small letters, so COINS and coins are far apart. Vehicle10
  // precedes Vehicle2 because "1" is below "2"; digits are not read as numbers. The umlaut starts
  // with the byte 0xC3 in UTF-8, above all of ASCII, and so comes last.
  const std::vector<std::pair<std::string, PrefValue>> expected = {
      {"COINS", 500},  {"Music", 0.5f}, {"Selected Level", 2}, {"Vehicle10", 0},
      {"Vehicle2", 1}, {"coins", 9},    {"score", 4},          {"ä", std::string("umlaut")},
  };
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].key, expected[i].first);
    EXPECT_EQ(entries[i].value, expected[i].second);
    // The kind reported by an entry must agree with the alternative its value holds.
    EXPECT_EQ(entries[i].kind(), KindOf(expected[i].second));
  }
}

TEST(PrefKindName, NamesEachKindForTheDump) {
  EXPECT_EQ(PrefKindName(PrefKind::Int), "int");
  EXPECT_EQ(PrefKindName(PrefKind::Float), "float");
  EXPECT_EQ(PrefKindName(PrefKind::String), "string");
  EXPECT_EQ(KindOf(PrefValue(std::string("1"))), PrefKind::String);
}

// Takes whatever store is installed out of the locator for the length of a test and puts it back
// afterwards, so these tests start with none installed and leave the setting as they found it.
class PreferenceStoreLocator : public ::testing::Test {
 protected:
  PreferenceStoreLocator() : previous_(Services::Uninstall<PreferenceStore>()) {}
  ~PreferenceStoreLocator() override { Services::Install(previous_); }

  PreferenceStore* const previous_;
};

TEST_F(PreferenceStoreLocator, CurrentIsTheInstalledStore) {
  MemoryPreferenceStore first, second;
  EXPECT_EQ(Services::Install(&first), nullptr);
  EXPECT_EQ(&Services::prefs(), &first);
  // Install hands back the store it displaces, or null when there was none, as in the first call
  // above.
  EXPECT_EQ(Services::Install(&second), &first);
  Services::prefs().SetInt("COINS", 3);
  EXPECT_EQ(second.GetInt("COINS"), 3);
  EXPECT_FALSE(first.HasKey("COINS"));
}

TEST_F(PreferenceStoreLocator, NothingInstalledFallsBackToMemoryWithOneWarning) {
  Log::SetConsoleEnabled(false);
  LogCapture log;
  PreferenceStore& fallback = Services::prefs();
  fallback.SetInt("COINS", 10);
  EXPECT_EQ(Services::prefs().GetInt("COINS"), 10);
  EXPECT_EQ(&Services::prefs(), &fallback);
  Log::SetConsoleEnabled(true);

  // Services::prefs() was called three times, yet only one line was captured.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_TRUE(log.AnyContaining("no preference store installed"));
  fallback.DeleteAll();  // it lives for the whole test program
}

}  // namespace
}  // namespace sb
