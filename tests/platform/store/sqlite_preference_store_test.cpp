/*
 * Exercises the preference store against real files: a test puts prefs.db into some state, opens a
 * store on its directory, then checks the values, the files left behind and the captured log.
 * Damaged content must be moved aside under a prefs.db.damaged- name and replaced by an empty
 * store, while a path that cannot be used as a database must stay in place, with values held in
 * memory. The raw helpers write bytes or SQL behind the store's back, so a store on the same file
 * is closed by its scope first.
 */
#include "platform/store/sqlite_preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/log.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before a store opens it. Existing content is truncated.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A small linear congruential generator: the same size and seed give the same bytes, so a test can
// call it again to get the expected content instead of keeping a copy.
std::string Garbage(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}

// Runs SQL on a file directly, as another program would.
void RawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Creates the file when it is missing, which ForeignDatabase relies on. A failed ASSERT returns
  // from this helper alone; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Names in dir that start with prefix, sorted.
std::vector<std::string> NamesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  // Directory order is unspecified, and tests index into the result. Sorting puts a plain name
  // before the same name with a suffix.
  std::sort(names.begin(), names.end());
  return names;
}

// Members are built before the constructor body and destroyed after the destructor body, so the
// log capture spans the whole time the console is off. The directory is declared first and so
// outlives the capture.
class SqliteStoreTest : public ::testing::Test {
 protected:
  SqliteStoreTest() { Log::SetConsoleEnabled(false); }
  ~SqliteStoreTest() override { Log::SetConsoleEnabled(true); }

  fs::path file() const { return dir.path() / "prefs.db"; }
  // The damaged database files moved aside, without their companions.
  std::vector<std::string> Damaged() const {
    std::vector<std::string> names = NamesStartingWith(dir.path(), "prefs.db.damaged-");
    // Filters by the known companion suffixes, so names ending in a counter such as "-1" stay in
    // the list.
    std::erase_if(names, [](const std::string& name) {
      return name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    });
    return names;
  }
  bool LoggedErrorNaming(const fs::path& path) const {
    // Held in a local so that begin and end below come from the same container.
    const std::vector<LogCapture::Line> lines = log.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const LogCapture::Line& l) {
      return l.level == LogLevel::Error && l.text.find(path.string()) != std::string::npos;
    });
  }

  testing::TempDir dir;
  LogCapture log;
};

TEST_F(SqliteStoreTest, CreatesTheDataDirectoryAndTheFile) {
  const fs::path nested = dir.path() / "a" / "b";
  {
    SqlitePreferenceStore store(nested);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(store.path(), nested / "prefs.db");
    store.SetInt("COINS", 12);
  }
  EXPECT_TRUE(fs::is_regular_file(nested / "prefs.db"));
  EXPECT_EQ(SqlitePreferenceStore(nested).GetInt("COINS"), 12);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteStoreTest, SavedValuesSurviveReopenWithoutLogNoise) {
  {
    SqlitePreferenceStore store(dir.path());
    store.SetInt("COINS", 1530);
    store.Save();
    store.SetFloat("Music", 0.5f);  // after the flush: still kept once the call returned
  }
  SqlitePreferenceStore store(dir.path());
  EXPECT_EQ(store.GetInt("COINS"), 1530);
  EXPECT_EQ(store.GetFloat("Music"), 0.5f);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(Damaged().empty());
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& dir)> damage;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

void GarbageBytes(const fs::path& dir) {
  WriteBytes(dir / "prefs.db", Garbage(8192, 1));
}

// A valid SQLite file without the prefs table: it opens normally, so the store has to look at the
// schema to reject it.
void ForeignDatabase(const fs::path& dir) {
  RawExec(dir / "prefs.db", "CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('x');");
}

// Our file, but the table was replaced by one that is not STRICT and would not keep kinds.
void TableOfAnotherShape(const fs::path& dir) {
  { SqlitePreferenceStore store(dir); }
  RawExec(dir / "prefs.db",
          "DROP TABLE prefs; CREATE TABLE prefs (key TEXT PRIMARY KEY, value ANY);"
          "INSERT INTO prefs VALUES ('COINS', 9);");
}

// A real store whose b-tree pages are overwritten in the middle.
void CorruptPages(const fs::path& dir) {
  {
    SqlitePreferenceStore store(dir);
    // 400 values of 100 characters are at least 40000 bytes, well over the 16384 that the size
    // check below asks for.
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
  }
  std::string bytes = ReadBytes(dir / "prefs.db");
  ASSERT_GT(bytes.size(), 4u * 4096);
  // Overwrites 8192 bytes from offset 8200 with as many new ones, so later pages keep their
  // offsets. The SQLite header in the first 100 bytes stays valid, and the damage shows up only
  // further in.
  bytes.replace(2 * 4096 + 8, 2 * 4096, Garbage(2 * 4096, 2));
  WriteBytes(dir / "prefs.db", bytes);
}

class SqliteDamagedFileTest : public SqliteStoreTest,
                              public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SqliteDamagedFileTest, IsMovedAsideKeptAndTheGameStartsFromDefaults) {
  GetParam().damage(dir.path());
  // Read before the store opens, since opening moves the file away. An empty result means the
  // damage step failed to produce a file.
  const std::string original = ReadBytes(file());
  ASSERT_FALSE(original.empty());
  {
    SqlitePreferenceStore store(dir.path());
    EXPECT_TRUE(store.isPersistent());
    // TableOfAnotherShape left COINS at 9, so 0 here also shows that nothing is carried over from
    // a rejected table.
    EXPECT_EQ(store.GetInt("COINS"), 0);
    EXPECT_TRUE(store.Entries().empty());
    store.SetInt("COINS", 5);
  }
  EXPECT_TRUE(LoggedErrorNaming(file())) << "no error names " << file();

  const std::vector<std::string> damaged = Damaged();
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(ReadBytes(dir.path() / damaged[0]), original);
  EXPECT_TRUE(LoggedErrorNaming(dir.path() / damaged[0])) << "no error names where it went";

  // Drops the errors of the first open, so the check below proves that the replacement file opens
  // silently.
  log.Clear();
  SqlitePreferenceStore reopened(dir.path());
  EXPECT_EQ(reopened.GetInt("COINS"), 5);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(Damaged().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteDamagedFileTest,
                         ::testing::Values(DamageCase{"GarbageBytes", GarbageBytes},
                                           DamageCase{"ForeignDatabase", ForeignDatabase},
                                           DamageCase{"TableOfAnotherShape", TableOfAnotherShape},
                                           DamageCase{"CorruptPages", CorruptPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, DamagedFileTakesItsLogAndSharedMemoryWithIt) {
  WriteBytes(file(), Garbage(4096, 3));
  WriteBytes(dir.path() / "prefs.db-wal", Garbage(4096, 4));
  WriteBytes(dir.path() / "prefs.db-shm", Garbage(4096, 5));
  { SqlitePreferenceStore store(dir.path()); }

  // Lists names directly because Damaged() would hide the companions. Sorted, the database comes
  // first, then "-shm", then "-wal".
  const std::vector<std::string> damaged = NamesStartingWith(dir.path(), "prefs.db.damaged-");
  ASSERT_EQ(damaged.size(), 3u);
  EXPECT_EQ(damaged[1], damaged[0] + "-shm");
  EXPECT_EQ(damaged[2], damaged[0] + "-wal");
  EXPECT_EQ(ReadBytes(dir.path() / damaged[0]), Garbage(4096, 3));
  EXPECT_EQ(ReadBytes(dir.path() / damaged[2]), Garbage(4096, 4));  // the index (-shm) is rebuilt
}

TEST_F(SqliteStoreTest, NeverOverwritesAnEarlierDamagedFile) {
  // A frozen clock gives all three rounds the same timestamp, forcing the names to collide: the
  // second and third files must get "-1" and "-2".
  const auto fixedTime = [] { return std::chrono::system_clock::from_time_t(1700000000); };
  for (unsigned round = 0; round < 3; ++round) {
    WriteBytes(file(), Garbage(4096, 10 + round));
    SqlitePreferenceStore store(dir.path(), fixedTime);
    EXPECT_TRUE(store.isPersistent());
  }
  const std::vector<std::string> damaged = Damaged();
  ASSERT_EQ(damaged.size(), 3u);
  EXPECT_EQ(damaged[1], damaged[0] + "-1");
  EXPECT_EQ(damaged[2], damaged[0] + "-2");
  // Each round used its own seed, so matching content shows that no file replaced another and that
  // the suffixes follow the order of the rounds.
  for (unsigned round = 0; round < 3; ++round) {
    EXPECT_EQ(ReadBytes(dir.path() / damaged[round]), Garbage(4096, 10 + round));
  }
}

// A file the store cannot use is not damaged: it stays where it is, and the session runs on
// values in memory.
struct UnusableCase {
  const char* name;
  std::function<fs::path(const fs::path& dir)> prepare;  // returns the data directory
  friend void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }
};

// The data directory's path is taken by a regular file, so prefs.db cannot be created beneath it.
fs::path DataDirIsAFile(const fs::path& dir) {
  WriteBytes(dir / "data", "not a directory");
  return dir / "data";
}

fs::path DatabaseIsADirectory(const fs::path& dir) {
  fs::create_directory(dir / "prefs.db");
  return dir;
}

class SqliteUnusableFileTest : public SqliteStoreTest,
                               public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(SqliteUnusableFileTest, IsLeftAloneAndTheSessionRunsInMemory) {
  const fs::path dataDir = GetParam().prepare(dir.path());
  SqlitePreferenceStore store(dataDir);
  EXPECT_FALSE(store.isPersistent());
  EXPECT_TRUE(LoggedErrorNaming(dataDir / "prefs.db"));

  store.SetInt("COINS", 7);
  store.SetString("DAILY_BONUS_LAST_TIME_", "now");
  store.Save();
  EXPECT_EQ(store.GetInt("COINS"), 7);
  EXPECT_EQ(store.Entries().size(), 2u);
  EXPECT_TRUE(Damaged().empty());
  // dataDir may itself be a regular file, which directory_iterator cannot list, so the parent is
  // searched.
  EXPECT_TRUE(NamesStartingWith(dataDir.parent_path(), "prefs.db.damaged").empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteUnusableFileTest,
                         ::testing::Values(UnusableCase{"DataDirIsAFile", DataDirIsAFile},
                                           UnusableCase{"DatabaseIsADirectory",
                                                        DatabaseIsADirectory}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, ValuesItNeverWritesReadAsDefaultWithAWarning) {
  {
    SqlitePreferenceStore store(dir.path());
    store.SetInt("COINS", 3);
  }
  // 4294967296 is 2^32, one past what 32 bits can hold; cut to an int it would read as 0, which
  // the default of -1 below tells apart. -2147483648 is the smallest 32-bit int and must still be
  // accepted.
  RawExec(file(),
          "INSERT INTO prefs VALUES ('blob', x'00ff'), ('wide', 4294967296),"
          " ('Selected Level', -2147483648)");
  SqlitePreferenceStore store(dir.path());
  EXPECT_TRUE(store.isPersistent());
  EXPECT_EQ(store.GetInt("wide", -1), -1);
  EXPECT_EQ(store.GetString("blob", "default"), "default");
  EXPECT_EQ(store.GetInt("Selected Level"), -2147483648);
  EXPECT_EQ(store.GetInt("COINS"), 3);
  // COINS and Selected Level; the two unreadable rows are left out.
  EXPECT_EQ(store.Entries().size(), 2u);
  // Counted after the reads, so a bad row gives one line in total, not one for each access.
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.AnyContaining(file().string() + ": key \"wide\""));
  EXPECT_TRUE(log.AnyContaining(file().string() + ": key \"blob\""));
  EXPECT_TRUE(Damaged().empty());
}

}  // namespace
}  // namespace sb
