// The preference store against raw SQLite doing the same work: same file settings, same
// prepared statement, one transaction per write, the same flush. Each iteration times one
// operation of each, alternating which goes first, so both see the same machine.
//
// Goals: a write at most 25 us, Save at most 200 us, each at most 1.1 times raw SQLite.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/core/log.h"
#include "platform/store/sqlite_preference_store.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Measures what the preference store costs over bare SQLite, and what a durable commit costs over
// a plain write. Each benchmark opens a new pair of databases in temporary directories, times the
// two operations separately inside every iteration and adds up the durations. The totals become
// per-iteration counters and a ratio, which the reporter collects while the library prints its
// table. After all runs, main has the reporter print those figures against the goals, preferring
// medians where there are repetitions.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "sb-bench-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable string;
    // afterwards it holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What the store does for a write and a flush, written straight against SQLite.
class RawSqlite {
 public:
  explicit RawSqlite(const fs::path& file) {
    // NOMUTEX leaves out the connection's own locking, so one thread at a time may use it.
    sqlite3_open_v2(file.c_str(), &db_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The page size has to be set before WAL mode and the first table, because SQLite can't change
    // it once the database is in WAL mode.
    sqlite3_exec(db_,
                 "PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL)"
                 " STRICT, WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    // Compiled once and reused, so the timed writes don't include SQL parsing. A key that already
    // exists has its value replaced instead of failing on the primary key.
    sqlite3_prepare_v3(db_,
                       "INSERT INTO prefs (key, value) VALUES (?1, ?2)"
                       " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  }
  ~RawSqlite() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }

  void SetInt(const char* key, int value) {
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so key must stay valid until
    // the step is done.
    sqlite3_bind_text(upsert_, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value);
    // No transaction is open, so this step commits by itself: one transaction for each write.
    if (sqlite3_step(upsert_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    // Without the reset, the next call's binds would be rejected, as a stepped statement can't
    // take new values.
    sqlite3_reset(upsert_);
  }

  // Under synchronous = NORMAL, a WAL commit doesn't sync the log. This fetches SQLite's own
  // handle of the log file and syncs it directly, without a checkpoint; the null checks cover a
  // log that isn't open.
  void Flush() {
    sqlite3_file* wal = nullptr;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
    if (wal != nullptr && wal->pMethods != nullptr) wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

// The directories are declared before the databases in them, so they are created first and removed
// last, after both databases have been closed. Each side has its own directory and its own running
// total.
struct SideBySide {
  TempDir storeDir;
  TempDir rawDir;
  sb::SqlitePreferenceStore store{storeDir.path()};
  RawSqlite raw{rawDir.path() / "prefs.db"};
  Clock::duration storeTime{};
  Clock::duration rawTime{};

  template <class F>
  static Clock::duration Time(F&& f) {
    const Clock::time_point start = Clock::now();
    f();
    return Clock::now() - start;
  }

  void Report(benchmark::State& state) const {
    const auto micros = [](Clock::duration d) {
      return std::chrono::duration<double, std::micro>(d).count();
    };
    // kAvgIterations makes the library divide the total by the iteration count; the ratio needs no
    // division. With 1000 iterations, totals of 18 ms and 16 ms are reported as 18 us, 16 us and
    // 1.125.
    state.counters["store_us"] =
        benchmark::Counter(micros(storeTime), benchmark::Counter::kAvgIterations);
    state.counters["raw_us"] =
        benchmark::Counter(micros(rawTime), benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = micros(storeTime) / micros(rawTime);
  }
};

void BM_Write(benchmark::State& state) {
  SideBySide pair;
  int value = 0;
  for (auto _ : state) {
    // Gives each write a value different from the last, and its parity decides who goes first: raw
    // SQLite on 1, the store on 2.
    ++value;
    const auto store = [&] { pair.store.SetInt("COINS", value); };
    const auto raw = [&] { pair.raw.SetInt("COINS", value); };
    if (value % 2 == 0) {
      pair.storeTime += SideBySide::Time(store);
      pair.rawTime += SideBySide::Time(raw);
    } else {
      pair.rawTime += SideBySide::Time(raw);
      pair.storeTime += SideBySide::Time(store);
    }
  }
  pair.Report(state);
}
BENCHMARK(BM_Write)->Unit(benchmark::kMicrosecond);

// One write before each flush, so that there is always something to make durable.
void BM_Save(benchmark::State& state) {
  SideBySide pair;
  int value = 0;
  for (auto _ : state) {
    ++value;
    pair.store.SetInt("COINS", value);
    pair.raw.SetInt("COINS", value);
    const auto store = [&] { pair.store.Save(); };
    const auto raw = [&] { pair.raw.Flush(); };
    if (value % 2 == 0) {
      pair.storeTime += SideBySide::Time(store);
      pair.rawTime += SideBySide::Time(raw);
    } else {
      pair.rawTime += SideBySide::Time(raw);
      pair.storeTime += SideBySide::Time(store);
    }
  }
  pair.Report(state);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

// The cost of paying coins durably (one commit, synced), against the plain write it replaced;
// both on the game's store, taking turns.
void BM_DurablePay(benchmark::State& state) {
  SideBySide pair;
  // Separate totals, because both operations run on pair.store here; the raw database is opened
  // but not written.
  Clock::duration durable{}, plain{};
  int turn = 0;
  for (auto _ : state) {
    const auto pay = [&] {
      // Lives until the lambda returns, so the work of ending the commit falls inside the timed
      // call.
      sb::DurableCommit commit(pair.store);
      pair.store.SetInt("COINS", pair.store.GetInt("COINS") + 10);
    };
    const auto write = [&] { pair.store.SetInt("COINS", pair.store.GetInt("COINS") + 10); };
    if (++turn % 2 == 0) {
      durable += SideBySide::Time(pay);
      plain += SideBySide::Time(write);
    } else {
      plain += SideBySide::Time(write);
      durable += SideBySide::Time(pay);
    }
  }
  const auto micros = [](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  };
  state.counters["durable_us"] =
      benchmark::Counter(micros(durable), benchmark::Counter::kAvgIterations);
  state.counters["plain_us"] =
      benchmark::Counter(micros(plain), benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = micros(durable) / micros(plain);
}
BENCHMARK(BM_DurablePay)->Unit(benchmark::kMicrosecond);

// Prints the figures against the goals after the usual table: medians when repeated. The
// time column of BM_Save also holds the untimed writes; its counters are the flushes alone.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal, so that output sent to a file or pipe has no escape codes.
  SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // The bare function name, without suffixes such as the repetition count, so that it matches
      // the names in PrintSummary.
      const std::string name = run.run_name.function_name;
      // A median always replaces what is stored, and once there is one, single runs no longer
      // overwrite it. Without medians the latest run stays. Other aggregates, such as mean and
      // stddev, are passed over.
      if (median || (run.run_type == Run::RT_Iteration && !medians_.count(name))) {
        results_[name] = run.counters;
        if (median) medians_[name] = true;
      }
    }
  }

  void PrintSummary() const {
    const struct {
      const char* name;
      double goalMicros;
    } goals[] = {{"BM_Write", 25.0}, {"BM_Save", 200.0}};
    std::printf("\n%-9s %10s %10s %7s   goals\n", "", "store us", "raw us", "ratio");
    for (const auto& goal : goals) {
      const auto it = results_.find(goal.name);
      // A benchmark left out by a filter has no results, and its row is skipped.
      if (it == results_.end()) continue;
      // These counters are already averaged per iteration when they reach the reporter. For
      // BM_Write, 18.0 us against 16.0 us meets the 25 us goal, but its ratio of 1.125 prints
      // MISSED.
      const double store = it->second.at("store_us"), ratio = it->second.at("ratio");
      std::printf("%-9s %10.1f %10.1f %7.3f   <= %.0f us %s, ratio <= 1.1 %s\n", goal.name, store,
                  it->second.at("raw_us").value, ratio, goal.goalMicros,
                  store <= goal.goalMicros ? "met" : "MISSED", ratio <= 1.1 ? "met" : "MISSED");
    }
    if (const auto it = results_.find("BM_DurablePay"); it != results_.end())
      std::printf("%-13s durable pay %.1f us, plain write %.1f us (%.1f times); no goal\n",
                  "BM_DurablePay", it->second.at("durable_us").value,
                  it->second.at("plain_us").value, it->second.at("ratio").value);
  }

 private:
  std::map<std::string, benchmark::UserCounters> results_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  // Passing the reporter puts it in place of the library's default console output; it must stay
  // alive afterwards, since PrintSummary reads what it gathered.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
