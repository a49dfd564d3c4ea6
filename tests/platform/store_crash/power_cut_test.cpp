// A power cut: what is on disk is what each file held when it was last synced. A file system
// layer under SQLite copies a file's content at every fsync of it; the copies of the database
// and its log, put back together, are what the next start would find after a cut at that
// moment.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/store/sqlite_preference_store.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {
namespace fs = std::filesystem;

// The content of each file as of its last sync, by path.
std::map<std::string, std::string>& Synced() {
  static auto* synced = new std::map<std::string, std::string>();
  return *synced;
}

sqlite3_vfs* real = nullptr;

struct File {
  sqlite3_file base;
  sqlite3_file* inner;  // the real file, allocated just after this struct
  std::string* path;
};

sqlite3_file* Inner(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->inner;
}

int Close(sqlite3_file* f) {
  File* file = reinterpret_cast<File*>(f);
  const int rc = file->inner->pMethods ? file->inner->pMethods->xClose(file->inner) : SQLITE_OK;
  delete file->path;
  return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  return Inner(f)->pMethods->xRead(Inner(f), p, n, at);
}
int WriteAt(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  return Inner(f)->pMethods->xWrite(Inner(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Inner(f)->pMethods->xTruncate(Inner(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  const int rc = Inner(f)->pMethods->xSync(Inner(f), flags);
  if (rc == SQLITE_OK) {
    const std::string& path = *reinterpret_cast<File*>(f)->path;
    std::ifstream in(path, std::ios::binary);
    Synced()[path] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Inner(f)->pMethods->xFileSize(Inner(f), size);
}
int Lock(sqlite3_file* f, int level) {
  return Inner(f)->pMethods->xLock(Inner(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Inner(f)->pMethods->xUnlock(Inner(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Inner(f)->pMethods->xSectorSize(Inner(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
  return Inner(f)->pMethods->xShmMap(Inner(f), page, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Inner(f)->pMethods->xShmBarrier(Inner(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Inner(f)->pMethods->xShmUnmap(Inner(f), deleteFlag);
}

const sqlite3_io_methods kMethods = {2,
                                     Close,
                                     Read,
                                     WriteAt,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
  file->path = new std::string(name ? name : "");
  const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
  file->base.pMethods = file->inner->pMethods ? &kMethods : nullptr;
  if (!file->base.pMethods) {
    delete file->path;
    file->path = nullptr;
  }
  return rc;
}

sqlite3_vfs shim;

void InstallShim() {
  real = sqlite3_vfs_find(nullptr);
  shim = *real;
  shim.zName = "power-cut";
  shim.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
  shim.xOpen = Open;
  shim.pAppData = nullptr;
  sqlite3_vfs_register(&shim, 1);
}

void RemoveShim() {
  sqlite3_vfs_unregister(&shim);
  sqlite3_vfs_register(real, 1);
}

class PowerCutTest : public ::testing::Test {
 protected:
  PowerCutTest() {
    Log::SetConsoleEnabled(false);
    Synced().clear();
    InstallShim();
  }
  ~PowerCutTest() override {
    RemoveShim();
    Log::SetConsoleEnabled(true);
  }

  // The store as the next start finds it after a cut now: the synced copies in a fresh
  // directory (without the shared-memory index, which SQLite builds again).
  std::int32_t CoinsAfterACut() {
    const fs::path image = after.path() / std::to_string(cuts++);
    fs::create_directories(image);
    for (const char* name : {"prefs.db", "prefs.db-wal"}) {
      // A file that exists but was never synced is there, empty (its directory was synced as
      // it was made); in WAL mode the database file itself is first synced at a checkpoint.
      const auto it = Synced().find((dir.path() / name).string());
      if (it != Synced().end())
        std::ofstream(image / name, std::ios::binary) << it->second;
      else if (fs::exists(dir.path() / name))
        std::ofstream(image / name, std::ios::binary);
    }
    SqlitePreferenceStore reopened(image);
    EXPECT_TRUE(reopened.isPersistent());
    return reopened.GetInt("COINS", -1);
  }

  testing::TempDir dir, after;
  int cuts = 0;
  LogCapture log;
};

TEST_F(PowerCutTest, PaidCoinsSurviveACutRightAfterTheirCommit) {
  SqlitePreferenceStore store(dir.path());
  ASSERT_TRUE(store.isPersistent());
  std::int32_t coins = 0;
  for (int level = 0; level < 30; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Writes with no pay in them (volumes, the selected level) go on unsynced...
    store.SetFloat("Music", 0.5f);
    store.SetInt("Selected Level", level);
    for (int kill = 0; kill < 5; ++kill) {
      DurableCommit commit(store);
      coins += 10;
      store.SetInt("COINS", coins);
    }
    {
      DurableCommit commit(store);
      coins += 1000;
      store.SetInt("COINS", coins);
      store.SetInt("LevelShootingUnlocked", level);
    }
    // ...and the pay is on disk whatever happened to them.
    ASSERT_EQ(CoinsAfterACut(), coins);
  }
}

// The model itself: a plain write is not synced, so a cut loses it. Without this the test
// above could pass on a layer that copies too much.
TEST_F(PowerCutTest, APlainWriteIsLostToACutAndASaveKeepsIt) {
  SqlitePreferenceStore store(dir.path());
  ASSERT_TRUE(store.isPersistent());
  {
    DurableCommit commit(store);
    store.SetInt("COINS", 100);
  }
  store.SetInt("COINS", 1100);
  EXPECT_EQ(CoinsAfterACut(), 100);
  store.Save();
  EXPECT_EQ(CoinsAfterACut(), 1100);
}

TEST_F(PowerCutTest, NestedCommitsLandWholeAtTheOutermostEnd) {
  SqlitePreferenceStore store(dir.path());
  ASSERT_TRUE(store.isPersistent());
  store.Save();
  {
    DurableCommit outer(store);
    store.SetInt("COINS", 5);
    {
      DurableCommit inner(store);
      store.SetInt("Vehicle2", 1);
      store.Save();  // a record's save inside waits for the end
    }
    EXPECT_EQ(CoinsAfterACut(), -1);  // nothing of it yet
  }
  EXPECT_EQ(CoinsAfterACut(), 5);
}

}  // namespace
}  // namespace sb
