#pragma once
// The preference store on disk: DATA_DIR/prefs.db, an SQLite file in WAL mode.
//
// Each value keeps its kind exactly (a STRICT table with an ANY column). Every write is its
// own transaction with synchronous=NORMAL: once a call returns, the value survives the game
// being killed. Save() syncs the write-ahead log, so every value written before it also
// survives a power loss. Writes inside a DurableCommit land in one transaction, and the log is
// synced as it commits.
//
// Opening never fails. A file that is not ours (not SQLite, SQLite without our table, or
// failing quick_check) is renamed to prefs.db.damaged-YYYYMMDD-HHMMSS[-N] with its -wal and
// -shm, the error is logged, and a fresh file starts from defaults. If the file cannot be used
// at all (directory not creatable, file locked or unreadable), the error is logged and the
// values of this session live in memory only; the file is left alone.
//
// Main-thread only: the connection is opened without SQLite's own locking.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/store/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sb {

class SqlitePreferenceStore : public PreferenceStore {
 public:
  // Names a damaged file moved aside; tests pass a fixed time.
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  explicit SqlitePreferenceStore(const std::filesystem::path& dataDir,
                                 WallClock wallClock = std::chrono::system_clock::now);
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool isPersistent() const { return persistent_; }  // false: values live in memory only

  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override;
  void BeginDurable() override;
  void EndDurable() override;
  std::vector<PrefEntry> Entries() const override;

 protected:
  std::optional<PrefValue> Read(std::string_view key) const override;
  void Write(std::string_view key, PrefValue value) override;

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
  enum class Outcome { Ok, Damaged, Unavailable };
  struct OpenResult {
    Outcome outcome;
    std::string reason;
  };

  OpenResult OpenFile();
  OpenResult Configure(bool* isNew);
  OpenResult CheckSchema(bool* isNew);
  OpenResult Prepare();
  std::string CreateSchema();
  void OpenInMemory();
  bool MoveAside(const std::string& reason);
  std::filesystem::path UnusedDamagedName() const;
  void WarnAboutUnusableValues() const;
  void Close();
  void LogFailure(std::string_view action, std::string_view key) const;

  std::filesystem::path path_;
  WallClock wallClock_;
  sqlite3* db_ = nullptr;
  bool persistent_ = false;
  Statement select_;
  Statement upsert_;
  Statement delete_;
  Statement deleteAll_;
  Statement entries_;
  int durableDepth_ = 0;
  bool inTransaction_ = false;
};

}  // namespace sb
