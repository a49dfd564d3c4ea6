// The game killed in the middle of writing: a child process writes in a loop and reports each
// write that returned through a pipe; the parent kills it at a random moment, then checks that
// the file opens, is intact and holds every reported value.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "platform/core/log.h"
#include "platform/store/sqlite_preference_store.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {
namespace fs = std::filesystem;

constexpr int kRounds = 50;
constexpr int kKeys = 8;  // even keys hold ints, odd keys strings
constexpr std::int32_t kValuesPerRound = 1'000'000;
constexpr int kWritesPerSave = 16;

struct Report {
  std::int32_t key;
  std::int32_t value;
};

std::string KeyName(int key) {
  return "key " + std::to_string(key);
}

// Each value belongs to one key (value % kKeys), and later writes carry larger values.
[[noreturn]] void WriteUntilKilled(const fs::path& dir, int reportFd, std::int32_t firstValue) {
  SqlitePreferenceStore store(dir);
  if (!store.isPersistent()) _exit(2);
  for (std::int32_t value = firstValue;; ++value) {
    const int key = value % kKeys;
    if (key % 2 == 0) {
      store.SetInt(KeyName(key), value);
    } else {
      store.SetString(KeyName(key), std::to_string(value));
    }
    if (value % kWritesPerSave == 0) store.Save();
    const Report report{key, value};
    if (write(reportFd, &report, sizeof report) != sizeof report) _exit(3);
  }
}

// False at the end of the stream. Reports are smaller than PIPE_BUF, so each arrives whole.
bool ReadReport(int fd, Report* report) {
  for (;;) {
    const ssize_t n = read(fd, report, sizeof *report);
    if (n == sizeof *report) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    result = sqlite3_step(statement) == SQLITE_ROW
                 ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                 : sqlite3_errmsg(db);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

class StoreCrashTest : public ::testing::Test {
 protected:
  StoreCrashTest() { Log::SetConsoleEnabled(false); }
  ~StoreCrashTest() override { Log::SetConsoleEnabled(true); }

  // Starts a writer, lets it report `writesBeforeKill` writes, kills it, and returns every
  // write it reported, including those still in the pipe.
  std::vector<Report> RunAndKill(int round, int writesBeforeKill) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(dir.path(), fds[1], round * kValuesPerRound);
    }
    close(fds[1]);
    std::vector<Report> reports;
    Report report;
    while (static_cast<int>(reports.size()) < writesBeforeKill && ReadReport(fds[0], &report)) {
      reports.push_back(report);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;
    while (ReadReport(fds[0], &report)) reports.push_back(report);
    close(fds[0]);
    return reports;
  }

  testing::TempDir dir;
  LogCapture log;
};

TEST_F(StoreCrashTest, EveryReturnedWriteSurvivesAKill) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::map<int, std::int32_t> lastReported;
  int killsDuringWrites = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Now and then the kill lands while the writer is still opening the file.
    const int writesBeforeKill =
        random() % 8 == 0 ? 0 : std::uniform_int_distribution(1, 400)(random);
    const std::vector<Report> reports = RunAndKill(round, writesBeforeKill);
    if (writesBeforeKill > 0) {
      ASSERT_GE(static_cast<int>(reports.size()), writesBeforeKill) << "the writer stopped early";
      ++killsDuringWrites;
    }
    for (const Report& report : reports) lastReported[report.key] = report.value;

    SqlitePreferenceStore store(dir.path());
    ASSERT_TRUE(store.isPersistent());
    ASSERT_EQ(IntegrityCheck(store.path()), "ok");
    for (const auto& [key, reported] : lastReported) {
      SCOPED_TRACE(KeyName(key));
      // A write may have returned without being reported yet, so later values are fine.
      const std::int32_t stored = key % 2 == 0 ? store.GetInt(KeyName(key), -1)
                                               : std::stoi(store.GetString(KeyName(key), "-1"));
      ASSERT_GE(stored, reported);
      ASSERT_EQ(stored % kKeys, key);
    }
  }
  EXPECT_GT(killsDuringWrites, kRounds / 2);
  EXPECT_EQ(lastReported.size(), static_cast<std::size_t>(kKeys));
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

}  // namespace
}  // namespace sb
