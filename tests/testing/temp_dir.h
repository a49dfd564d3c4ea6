#pragma once
// A fresh directory of its own under the system's temporary directory, removed with all it
// holds when the TempDir goes, so tests running side by side never share one.
//
//   testing::TempDir dir;                 // /tmp/sb-test-XXXXXX
//   testing::TempDir dir("sb-nav");       // a prefix that tells whose it is
//   Write(dir.path() / "assets" / ...);

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace sb::testing {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "sb-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sb::testing
