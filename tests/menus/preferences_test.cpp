/*
 * Tests the single Preferences record against a store that writes down its calls, and then against
 * a database file. Each call of Instance() reloads five fields from the installed store, and each
 * setter writes all five back and flushes. The tests therefore check the order of the calls as
 * well as the values, since other code writes to the same keys directly. The record is static, so
 * it is reset whenever the store beneath it changes.
 */
#include "menus/preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/every_pref_key.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/sqlite_preference_store.h"
#include "testing/temp_dir.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

// Writes down every call the record makes, in order.
class RecordingStore : public MemoryPreferenceStore {
 public:
  void DeleteAll() override {
    calls.push_back("delete-all");
    MemoryPreferenceStore::DeleteAll();
  }
  // Only notes the flush; the memory store needs no further work for these tests.
  void Save() override { calls.push_back("save"); }

  // Mutable because Read is const and still has to record its call.
  mutable std::vector<std::string> calls;

 protected:
  // The store's getters come through here as well, so a test that looks up a value adds to calls.
  // Tests compare or clear the list with that in mind.
  std::optional<PrefValue> Read(std::string_view key) const override {
    calls.push_back("read " + std::string(key));
    return MemoryPreferenceStore::Read(key);
  }
  void Write(std::string_view key, PrefValue value) override {
    // Points into value, so the text has to be built before value is moved on. Anything other than
    // a 32-bit integer is written down as "?".
    const auto* number = std::get_if<std::int32_t>(&value);
    calls.push_back("write " + std::string(key) + "=" + (number ? std::to_string(*number) : "?"));
    MemoryPreferenceStore::Write(key, std::move(value));
  }
};

const std::vector<std::string> kLoadCalls = {"read israte", "read level", "read COINS",
                                             "read rateUs", "read score"};

// Lists the keys in the order of kLoadCalls, which is also the order in which a save writes them.
// Level and rateUs default to 1, the others to 0.
const std::pair<const char*, int> kRecordKeysAndDefaults[] = {
    {"israte", 0}, {"level", 1}, {"COINS", 0}, {"rateUs", 1}, {"score", 0}};

class PreferencesTest : public ::testing::Test {
 protected:
  // Installing returns the store that was active before, kept for the destructor. Resetting the
  // record makes the first Instance() load from this store and not reuse values from an earlier
  // test.
  PreferencesTest() : previous_(Services::Install(&store)) { Preferences::ResetInstanceForTests(); }
  ~PreferencesTest() override {
    Preferences::ResetInstanceForTests();
    Services::Install(previous_);
  }

  RecordingStore store;

 private:
  PreferenceStore* const previous_;
};

TEST_F(PreferencesTest, FreshInstallHoldsTheDefaultsAndWritesNothing) {
  const Preferences& record = Preferences::Instance();
  EXPECT_EQ(record.Coins(), 0);
  EXPECT_EQ(record.Level(), 1);
  EXPECT_EQ(record.RateUs(), 1);
  EXPECT_EQ(record.isRate(), 0);
  EXPECT_EQ(record.Score(), 0);
  EXPECT_TRUE(store.Entries().empty());
}

TEST_F(PreferencesTest, EveryAccessLoadsTheFiveKeysInOrder) {
  store.SetInt("israte", 1);
  store.SetInt("level", 4);
  store.SetInt("COINS", 250);
  store.SetInt("rateUs", 0);
  store.SetInt("score", 99);
  store.calls.clear();

  Preferences& first = Preferences::Instance();
  EXPECT_EQ(store.calls, kLoadCalls);
  EXPECT_EQ(first.isRate(), 1);
  EXPECT_EQ(first.Level(), 4);
  EXPECT_EQ(first.Coins(), 250);
  EXPECT_EQ(first.RateUs(), 0);
  EXPECT_EQ(first.Score(), 99);

  store.SetInt("score", 100);
  store.calls.clear();
  // The same object comes back, but the call has reloaded it, so the existing reference sees the
  // new score of 100.
  EXPECT_EQ(&Preferences::Instance(), &first);
  EXPECT_EQ(store.calls, kLoadCalls);
  EXPECT_EQ(first.Score(), 100);
}

TEST_F(PreferencesTest, EachSetterStoresItsFieldThenSavesAllFiveAndFlushes) {
  struct Case {
    const char* key;
    void (Preferences::*set)(std::int32_t);
    std::int32_t (Preferences::*get)() const;
  };
  const Case cases[] = {
      {"level", &Preferences::SetLevel, &Preferences::Level},
      {"COINS", &Preferences::SetCoins, &Preferences::Coins},
      {"rateUs", &Preferences::SetRateUs, &Preferences::RateUs},
      {"israte", &Preferences::SetIsRate, &Preferences::isRate},
      {"score", &Preferences::SetScore, &Preferences::Score},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    store.DeleteAll();
    // Starts each row from the defaults; otherwise the 42 set by the row before would show up
    // among the other fields.
    Preferences::ResetInstanceForTests();
    Preferences& record = Preferences::Instance();
    store.calls.clear();

    (record.*c.set)(42);
    std::vector<std::string> expected;
    // One setter writes the whole record. SetCoins(42), for example, gives israte=0, level=1,
    // COINS=42, rateUs=1, score=0 and then one save.
    for (const auto& [key, defaultValue] : kRecordKeysAndDefaults) {
      // Wrapped in a string_view to compare the characters; two plain char pointers would compare
      // addresses.
      const int value = std::string_view(key) == c.key ? 42 : defaultValue;
      expected.push_back("write " + std::string(key) + "=" + std::to_string(value));
    }
    expected.push_back("save");
    EXPECT_EQ(store.calls, expected);
    EXPECT_EQ((record.*c.get)(), 42);
    EXPECT_EQ(store.GetInt(c.key), 42);
  }
}

// The menu shows 500; a level run adds 1000 for completion and 30 for three kills straight to
// the store; back in the menu a robot is bought for 1000.
TEST_F(PreferencesTest, CoinsWrittenStraightToTheStoreAreSeenAndNotOverwritten) {
  Preferences::Instance().SetCoins(500);

  PreferenceStore& direct = Services::prefs();
  direct.SetInt(pref_keys::kCoins, direct.GetInt(pref_keys::kCoins) + 1000);
  for (int kill = 0; kill < 3; ++kill) {
    direct.SetInt(pref_keys::kCoins, direct.GetInt(pref_keys::kCoins) + 10);
  }

  EXPECT_EQ(Preferences::Instance().Coins(), 1530);
  // Fetch the record just before setting a field. Setters write all five fields without reading
  // first, so a record held since the 500 would put that old balance back over the 1530.
  Preferences& record = Preferences::Instance();
  record.SetCoins(record.Coins() - 1000);
  EXPECT_EQ(Preferences::Instance().Coins(), 530);
  EXPECT_EQ(store.GetInt(pref_keys::kCoins), 530);
}

TEST_F(PreferencesTest, ResetClearsEveryKeyOfTheGameAndLoadsTheDefaults) {
  for (const std::string& key : testing::EveryPrefKey()) store.SetInt(key, 7);
  store.SetString(pref_keys::kDailyBonusLastTime, "2024-01-02T03:04:05+01:00");
  store.SetFloat(pref_keys::kMusic, 0.5f);
  // A key outside the game's list goes too, because Reset empties the whole store and doesn't
  // delete key by key.
  store.SetInt("a key of no one", 3);
  Preferences& record = Preferences::Instance();
  ASSERT_EQ(record.Coins(), 7);
  store.calls.clear();

  record.Reset();

  EXPECT_TRUE(store.Entries().empty());
  // The emptied store is flushed before the reload, and the reload then finds no keys and falls
  // back to the defaults.
  std::vector<std::string> expected = {"delete-all", "save"};
  expected.insert(expected.end(), kLoadCalls.begin(), kLoadCalls.end());
  EXPECT_EQ(store.calls, expected);
  EXPECT_EQ(record.Coins(), 0);
  EXPECT_EQ(record.Level(), 1);
  EXPECT_EQ(record.RateUs(), 1);
  EXPECT_EQ(record.isRate(), 0);
  EXPECT_EQ(record.Score(), 0);
  EXPECT_EQ(store.GetInt(pref_keys::kConsentAccepted), 0);
  // Asking with a default of 1 and getting 1 shows that the key is gone, not merely set to 0.
  EXPECT_EQ(store.GetInt(pref_keys::kDailyBonusDontShowAgain, 1), 1);
  EXPECT_FALSE(store.HasKey(pref_keys::VehicleKey(3)));
}

TEST(PreferencesOnFile, TheRecordOutlivesTheProcessAndResetOutlivesItToo) {
  Log::SetConsoleEnabled(false);
  testing::TempDir dir;
  // Each call opens the file again with a fresh record, as a new process would. Afterwards the
  // record is dropped and the previous store put back before the file store is destroyed, so
  // neither refers to a closed store.
  auto withStore = [&](auto&& body) {
    SqlitePreferenceStore file(dir.path());
    PreferenceStore* const previous = Services::Install(&file);
    Preferences::ResetInstanceForTests();
    body(Preferences::Instance());
    Preferences::ResetInstanceForTests();
    Services::Install(previous);
  };
  withStore([](Preferences& record) { record.SetCoins(1530); });
  withStore([](Preferences& record) {
    EXPECT_EQ(record.Coins(), 1530);
    EXPECT_EQ(record.Level(), 1);
    // A key outside the record's five, written so that the next opening can show that the reset
    // cleared the whole file.
    Services::prefs().SetInt(pref_keys::kConsentAccepted, 1);
    record.Reset();
  });
  withStore([](Preferences& record) {
    EXPECT_EQ(record.Coins(), 0);
    EXPECT_TRUE(Services::prefs().Entries().empty());
  });
  Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace sb
