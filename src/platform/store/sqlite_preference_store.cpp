/*
 * Stores each preference as a typed row in one SQLite table and reads it back through statements
 * prepared once at open. Construction opens the file, checks it read-only, configures it and then
 * prepares the statements; the outcome of those steps decides between using the file, moving it
 * aside and trying once more, or falling back to memory. After that, the state lives in the
 * connection, the statement pointers and the persistent flag: a null statement turns its operation
 * into a no-op, and a false flag does the same for syncing and transactions. Statements have to be
 * finalized before the connection closes, which Close() takes care of.
 */
#include "platform/store/sqlite_preference_store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <system_error>

#include "platform/core/log.h"

namespace sb {
namespace fs = std::filesystem;
namespace {

constexpr int kApplicationId = 0x53425046;  // marks the file as ours
constexpr int kBusyTimeoutMs = 1000;        // another instance of the game holding the file
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// CreateSchema() fills in the application id. The transaction makes the id and the table appear
// together: a file with only one of them would be neither new nor ours at the next open. STRICT
// matters because ANY in an ordinary table has numeric affinity, which would turn the text "1"
// into the integer 1.
constexpr const char* kCreateSchema =
    "BEGIN;"
    "PRAGMA application_id = {};"
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, WITHOUT ROWID;"
    "COMMIT;";

// Yields 1 only for a strict table with exactly the columns key and value, of the right types and
// with key as the primary key. If the table is missing, the first comparison is NULL but the
// counts are 0, so the whole expression is 0 and not 1.
constexpr const char* kSchemaMatches =
    "SELECT (SELECT strict FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs'"
    "        AND type = 'table') = 1"
    "   AND (SELECT count(*) FROM pragma_table_info('prefs')) = 2"
    "   AND (SELECT count(*) FROM pragma_table_info('prefs')"
    "        WHERE (name = 'key' AND upper(type) = 'TEXT' AND pk = 1)"
    "           OR (name = 'value' AND upper(type) = 'ANY' AND pk = 0)) = 2";

// Selects what ColumnValue() turns into null, so the two have to change together. The range is
// that of a 32-bit signed integer.
constexpr const char* kUnusableValues =
    "SELECT key, typeof(value) FROM prefs WHERE NOT (typeof(value) IN ('real', 'text')"
    " OR (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647))";

bool IsDamage(int rc) {
  // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX is 779, and
  // 779 & 0xff gives 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Resets a statement when the step that used it is done, whatever path it leaves by.
struct ResetOnExit {
  // Declare it after the null check and before the step. Until it is reset, a statement that
  // returned a row keeps its read transaction open, which holds back checkpoints, and it cannot be
  // bound again.
  sqlite3_stmt* statement;
  ~ResetOnExit() { sqlite3_reset(statement); }
};

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // SQLITE_STATIC means SQLite does not copy the bytes, so the text must stay alive until the
  // statement has been stepped. Callers here bind and step within one function, and bind every
  // parameter again on the next use.
  sqlite3_bind_text(statement, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                    SQLITE_STATIC);
}

void BindValue(sqlite3_stmt* statement, int index, const PrefValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(statement, index, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    // Every float is exactly representable as a double, so the narrowing cast in ColumnValue()
    // gives back the same float.
    sqlite3_bind_double(statement, index, static_cast<double>(*f));
  } else {
    BindText(statement, index, std::get<std::string>(value));
  }
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  // Ask for the text before the byte count: the first call may convert the value to UTF-8, and the
  // count then describes that form. Using the count also keeps any zero bytes inside the text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

// Null for a value this store never writes (a blob, an integer beyond 32 bits).
std::optional<PrefValue> ColumnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
      // Read as 64 bits first, because sqlite3_column_int() would silently cut off the upper half
      // and turn an oversized number into a plausible wrong one.
      const sqlite3_int64 value = sqlite3_column_int64(statement, column);
      if (value < std::numeric_limits<std::int32_t>::min() ||
          value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      return PrefValue(static_cast<std::int32_t>(value));
    }
    case SQLITE_FLOAT:
      return PrefValue(static_cast<float>(sqlite3_column_double(statement, column)));
    case SQLITE_TEXT:
      return PrefValue(ColumnText(statement, column));
    default:
      return std::nullopt;
  }
}

// Runs a statement of one row and one column; the column's text, or the error code.
int QueryText(sqlite3* db, const char* sql, std::string* result) {
  // Only the first row is looked at, which is enough for quick_check: it reports a single "ok" or
  // a list of problems. The statement stays null when preparing fails, and finalizing null does
  // nothing.
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      *result = ColumnText(statement, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      // No row at all is a success with an empty text, so callers that compare the text with an
      // expected value treat it as a mismatch.
      result->clear();
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return rc;
}

std::string TimeStamp(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A name that cannot be looked at counts as free: renaming onto it then fails and says why.
bool Exists(const fs::path& path) {
  // Looks at the link itself and not at its target, so a dangling symbolic link still counts as
  // taken.
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& path, const char* suffix) {
  return fs::path(path.native() + suffix);
}

}  // namespace

void SqlitePreferenceStore::StatementDeleter::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqlitePreferenceStore::SqlitePreferenceStore(const fs::path& dataDir, WallClock wallClock)
    : path_(dataDir / "prefs.db"), wallClock_(std::move(wallClock)) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  // The reason is filled in before the error is tested; it is replaced by the result of OpenFile()
  // when the directory is there.
  OpenResult result{Outcome::Unavailable, "cannot create the directory: " + ec.message()};
  if (!ec) result = OpenFile();
  // Only damage leads to a rename; a locked or unreadable file stays where it is. The connection
  // is closed first so that the file is not renamed while still open here.
  if (result.outcome == Outcome::Damaged) {
    Close();
    result = MoveAside(result.reason) ? OpenFile()
                                      : OpenResult{Outcome::Unavailable, "cannot move it aside"};
    // The second attempt is the last one. If the fresh file is reported as damaged too, the
    // session goes on in memory and does not loop over renames.
    if (result.outcome == Outcome::Damaged) result.outcome = Outcome::Unavailable;
  }
  if (result.outcome != Outcome::Ok) {
    Log::Error(fmt::format("prefs: cannot use {} ({}); this session's settings will not be saved",
                           path_.string(), result.reason));
    Close();
    OpenInMemory();
  }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  Close();
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::OpenFile() {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // SQLite usually hands out a connection even when opening fails. It stays in db_, and the
  // constructor's Close() releases it.
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) return {Outcome::Unavailable, sqlite3_errstr(rc)};
  // A lock held elsewhere is waited for up to this long, also during the checks below; after that
  // the call fails as busy, which counts as unavailable and not as damage.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Closing checkpoints the log into the file and deletes it: not before we know it is ours.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  bool isNew = false;
  OpenResult result = CheckSchema(&isNew);
  if (result.outcome == Outcome::Ok) {
    // The file is known to be ours now, so the normal checkpoint on close is switched on again
    // before anything is written.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    result = Configure(&isNew);
  }
  // Comes after Configure(), since the statements only compile once the prefs table exists.
  if (result.outcome == Outcome::Ok) result = Prepare();
  if (result.outcome != Outcome::Ok) return result;
  persistent_ = true;
  WarnAboutUnusableValues();
  return result;
}

// Reads only: a file that turns out not to be ours is left as it was found.
SqlitePreferenceStore::OpenResult SqlitePreferenceStore::CheckSchema(bool* isNew) {
  auto failure = [this](int rc) {
    return OpenResult{IsDamage(rc) ? Outcome::Damaged : Outcome::Unavailable, sqlite3_errmsg(db_)};
  };
  std::string check;
  // Runs before the other queries so that their answers come from a file whose structure has been
  // checked. Opening alone does not read the file, so one that is not SQLite at all also shows up
  // here.
  if (const int rc = QueryText(db_, "PRAGMA quick_check", &check); rc != SQLITE_OK) {
    return failure(rc);
  }
  if (check != "ok") return {Outcome::Damaged, "quick_check: " + check};
  std::string applicationId, objects, matches;
  if (const int rc = QueryText(db_, "PRAGMA application_id", &applicationId); rc != SQLITE_OK) {
    return failure(rc);
  }
  if (const int rc = QueryText(db_, "SELECT count(*) FROM sqlite_schema", &objects);
      rc != SQLITE_OK) {
    return failure(rc);
  }
  *isNew = applicationId == "0" && objects == "0";
  if (*isNew) return {Outcome::Ok, {}};
  if (applicationId != std::to_string(kApplicationId)) {
    return {Outcome::Damaged, "not a preference file (application id " + applicationId + ")"};
  }
  if (const int rc = QueryText(db_, kSchemaMatches, &matches); rc != SQLITE_OK) return failure(rc);
  if (matches != "1") return {Outcome::Damaged, "the prefs table is missing or of another shape"};
  return {Outcome::Ok, {}};
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Configure(bool* isNew) {
  // Small pages keep the log small: each commit appends one page, and the checkpoint that
  // syncs the log every thousand pages stalls the writer for as long as they take to write.
  if (*isNew) sqlite3_exec(db_, "PRAGMA page_size = 1024", nullptr, nullptr, nullptr);
  std::string mode;
  if (const int rc = QueryText(db_, "PRAGMA journal_mode = WAL", &mode); rc != SQLITE_OK) {
    return {IsDamage(rc) ? Outcome::Damaged : Outcome::Unavailable, sqlite3_errmsg(db_)};
  }
  // Without WAL every commit is synced on its own, so Save() has nothing left to do.
  const bool wal = mode == "wal";
  if (!wal) {
    Log::Warning(fmt::format("prefs: {} cannot use WAL mode (got {})", path_.string(), mode));
  }
  const char* synchronous = wal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL";
  if (sqlite3_exec(db_, synchronous, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return {Outcome::Unavailable, sqlite3_errmsg(db_)};
  }
  if (*isNew) {
    if (std::string error = CreateSchema(); !error.empty()) return {Outcome::Unavailable, error};
  }
  return {Outcome::Ok, {}};
}

// The error, or empty.
std::string SqlitePreferenceStore::CreateSchema() {
  const std::string sql = fmt::format(kCreateSchema, kApplicationId);
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return {};
  std::string error = sqlite3_errmsg(db_);
  // An error between BEGIN and COMMIT can leave the transaction open; autocommit is off exactly
  // then. The message is copied beforehand because ROLLBACK would overwrite it.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return error;
}

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Prepare() {
  struct Entry {
    Statement* statement;
    const char* sql;
  };
  const Entry entries[] = {
      {&select_, "SELECT value FROM prefs WHERE key = ?1"},
      {&upsert_,
       "INSERT INTO prefs (key, value) VALUES (?1, ?2)"
       " ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
      {&entries_, "SELECT key, value FROM prefs ORDER BY key"},
  };
  // Stops at the first failure, leaving the later statements null. The constructor then calls
  // Close(), which drops those already prepared.
  for (const Entry& entry : entries) {
    sqlite3_stmt* statement = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
      return {IsDamage(rc) ? Outcome::Damaged : Outcome::Unavailable, sqlite3_errmsg(db_)};
    }
    entry.statement->reset(statement);
  }
  return {Outcome::Ok, {}};
}

void SqlitePreferenceStore::OpenInMemory() {
  persistent_ = false;
  // An in-memory database starts empty, so the schema is created without any check. If this fails
  // too, Close() leaves every statement null: reads find nothing and writes are dropped.
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK ||
      !CreateSchema().empty() || Prepare().outcome != Outcome::Ok) {
    Log::Error("prefs: cannot open a store in memory either; settings read as defaults");
    Close();
  }
}

bool SqlitePreferenceStore::MoveAside(const std::string& reason) {
  const fs::path target = UnusedDamagedName();
  std::error_code ec;
  fs::rename(path_, target, ec);
  if (ec) {
    Log::Error(fmt::format("prefs: {} is damaged ({}) and cannot be moved aside: {}",
                           path_.string(), reason, ec.message()));
    return false;
  }
  // The companions take the same new base name, so SQLite still finds the log next to the moved
  // file. One left behind would sit beside the fresh prefs.db under the name SQLite expects for
  // it, hence the warning.
  for (const char* suffix : kCompanions) {
    const fs::path companion = WithSuffix(path_, suffix);
    if (!Exists(companion)) continue;
    fs::rename(companion, WithSuffix(target, suffix), ec);
    if (ec) {
      Log::Warning(
          fmt::format("prefs: cannot move {} aside: {}", companion.string(), ec.message()));
    }
  }
  Log::Error(fmt::format("prefs: {} is damaged ({}); moved it to {} and starting from defaults",
                         path_.string(), reason, target.string()));
  return true;
}

// Never the name of an earlier damaged file or of one of its companions.
fs::path SqlitePreferenceStore::UnusedDamagedName() const {
  const std::string base = path_.native() + ".damaged-" + TimeStamp(wallClock_());
  auto taken = [](const fs::path& name) {
    if (Exists(name)) return true;
    for (const char* suffix : kCompanions) {
      if (Exists(WithSuffix(name, suffix))) return true;
    }
    return false;
  };
  fs::path name = base;
  // Tries the bare name first, then "-1", "-2" and so on, until neither the name nor any companion
  // of it is taken.
  for (int n = 1; taken(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

void SqlitePreferenceStore::WarnAboutUnusableValues() const {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, kUnusableValues, -1, &statement, nullptr) != SQLITE_OK) return;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    Log::Warning(
        fmt::format("prefs: {}: key \"{}\" holds a value of kind {} that is not a setting;"
                    " it reads as the default",
                    path_.string(), ColumnText(statement, 0), ColumnText(statement, 1)));
  }
  sqlite3_finalize(statement);
}

void SqlitePreferenceStore::Close() {
  // Order matters: with sqlite3_close_v2, a statement still alive would keep the connection open
  // in the background. Null pointers are accepted throughout, so calling this twice or after a
  // failed open is fine.
  select_.reset();
  upsert_.reset();
  delete_.reset();
  deleteAll_.reset();
  entries_.reset();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  persistent_ = false;
}

void SqlitePreferenceStore::LogFailure(std::string_view action, std::string_view key) const {
  // Reads the connection's latest error, so call it right after the failing step and before any
  // other SQLite call. The callers' ResetOnExit only runs afterwards.
  Log::Error(fmt::format("prefs: cannot {} \"{}\" in {}: {}", action, key, path_.string(),
                         sqlite3_errmsg(db_)));
}

std::optional<PrefValue> SqlitePreferenceStore::Read(std::string_view key) const {
  if (!select_) return std::nullopt;
  sqlite3_stmt* const statement = select_.get();
  const ResetOnExit reset{statement};
  BindText(statement, 1, key);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return ColumnValue(statement, 0);
  if (rc != SQLITE_DONE) LogFailure("read", key);
  return std::nullopt;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
  // Goes through Read(), so a key whose stored value is unusable counts as absent, in line with
  // reading as the default.
  return Read(key).has_value();
}

void SqlitePreferenceStore::Write(std::string_view key, PrefValue value) {
  if (!upsert_) return;
  sqlite3_stmt* const statement = upsert_.get();
  const ResetOnExit reset{statement};
  BindText(statement, 1, key);
  BindValue(statement, 2, value);
  if (sqlite3_step(statement) != SQLITE_DONE) LogFailure("write", key);
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  if (!delete_) return;
  sqlite3_stmt* const statement = delete_.get();
  const ResetOnExit reset{statement};
  BindText(statement, 1, key);
  if (sqlite3_step(statement) != SQLITE_DONE) LogFailure("delete", key);
}

void SqlitePreferenceStore::DeleteAll() {
  if (!deleteAll_) return;
  const ResetOnExit reset{deleteAll_.get()};
  if (sqlite3_step(deleteAll_.get()) != SQLITE_DONE) LogFailure("delete", "every key");
}

// One fsync of the write-ahead log makes every commit in it durable, at a third of the cost
// of a checkpoint (which syncs the log and then the database file).
void SqlitePreferenceStore::Save() {
  if (!persistent_) return;
  if (durableDepth_ > 0) return;  // the commit at the end syncs
  sqlite3_file* walFile = nullptr;
  // In WAL mode this yields the open file of the log, which can then be synced directly. SQLite
  // keeps ownership of it.
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &walFile) != SQLITE_OK ||
      walFile == nullptr || walFile->pMethods == nullptr) {
    return;  // no log: not in WAL mode, and every commit was synced already
  }
  if (const int rc = walFile->pMethods->xSync(walFile, SQLITE_SYNC_NORMAL); rc != SQLITE_OK) {
    Log::Error(fmt::format("prefs: cannot flush {}: {}", path_.string(), sqlite3_errstr(rc)));
  }
}

void SqlitePreferenceStore::BeginDurable() {
  // The depth is counted even without a file, so that begin and end calls stay balanced. Only the
  // outermost call opens a transaction; if BEGIN fails, the writes that follow commit one by one.
  if (durableDepth_++ > 0 || !persistent_) return;
  inTransaction_ = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!inTransaction_)
    Log::Error(
        fmt::format("prefs: cannot begin a commit in {}: {}", path_.string(), sqlite3_errmsg(db_)));
}

void SqlitePreferenceStore::EndDurable() {
  // An end without a begin is ignored. With two nested begins the depth goes from 2 to 1 and
  // returns here, then from 1 to 0 and commits.
  if (durableDepth_ == 0 || --durableDepth_ > 0 || !persistent_) return;
  // A failed write may have rolled the transaction back already; then there is nothing to end.
  if (inTransaction_ && !sqlite3_get_autocommit(db_) &&
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log::Error(fmt::format("prefs: cannot commit to {}: {}", path_.string(), sqlite3_errmsg(db_)));
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  inTransaction_ = false;
  // Has to follow the commit and the drop to depth 0: Save() returns early at any greater depth,
  // and the log holds the commit only now.
  Save();
}

std::vector<PrefEntry> SqlitePreferenceStore::Entries() const {
  std::vector<PrefEntry> entries;
  if (!entries_) return entries;
  sqlite3_stmt* const statement = entries_.get();
  const ResetOnExit reset{statement};
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    // Unusable values are left out, as in Read(). If a step fails midway, the entries gathered so
    // far are still returned.
    if (auto value = ColumnValue(statement, 1)) {
      entries.push_back({ColumnText(statement, 0), std::move(*value)});
    }
  }
  if (rc != SQLITE_DONE) LogFailure("list", "every key");
  return entries;
}

}  // namespace sb
