/*
 * Checks that a library's unmodified code pages are found in smaps text and can be dropped from
 * memory. FindReleasableCode is fed hand-written text, so its choice of ranges is tested without a
 * real library. ReleaseCodePages works on this process's own mappings, for which the tests map
 * temporary files whose names begin with the text searched for. ResidentBytesOf reads
 * /proc/self/smaps by itself, so resident size is measured apart from the function under test.
 */
#include "platform/render/driver_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sb {
namespace {

TEST(FindReleasableCodeTest, OnlyUnmodifiedExecutableMappingsOfTheNamedLibrary) {
  struct Case {
    const char* header;
    const char* anonymous;
    bool released;
  };
  // The rows that must not be released differ from the first by modified memory, no execute
  // permission, another library's name, a shared mapping, or no file at all.
  const Case cases[] = {
      {"7f0000000000-7f0000400000 r-xp 00000000 fe:00 11 /usr/lib/libLLVM-15.so.1", "0", true},
      // Written pages (a breakpoint, a text relocation) would be lost.
      {"7f0000400000-7f0000800000 r-xp 00000000 fe:00 11 /usr/lib/libLLVM-15.so.1", "4", false},
      // Relocated data.
      {"7f0000800000-7f0000900000 r--p 00400000 fe:00 11 /usr/lib/libLLVM-15.so.1", "0", false},
      {"7f0000900000-7f0000a00000 rw-p 00500000 fe:00 11 /usr/lib/libLLVM-15.so.1", "0", false},
      {"7f0000a00000-7f0000b00000 r-xp 00000000 fe:00 12 /usr/lib/dri/swrast_dri.so", "0", false},
      {"7f0000b00000-7f0000c00000 r-xs 00000000 fe:00 13 /usr/lib/libLLVMish.so", "0", false},
      {"7f0000c00000-7f0000d00000 r-xp 00000000 00:00 0 ", "0", false},
  };
  for (const Case& c : cases) {
    std::ostringstream text;
    text << c.header
         << "\nSize:  4096 kB\nRss:   1200 kB\nPrivate_Dirty:  0 kB\nAnonymous:  " << c.anonymous
         << " kB\nVmFlags: rd ex mr mw me\n";
    std::istringstream in(text.str());
    const std::vector<CodeRange> ranges = FindReleasableCode(in, "libLLVM");
    ASSERT_EQ(ranges.size(), c.released ? 1u : 0u) << c.header;
    if (c.released) {
      EXPECT_EQ(ranges[0].begin, 0x7f0000000000u);
      EXPECT_EQ(ranges[0].end, 0x7f0000400000u);
      EXPECT_EQ(ranges[0].residentBytes, 1200u * 1024u);
    }
  }
}

TEST(FindReleasableCodeTest, MalformedLinesAreSkipped) {
  // The unreadable Rss line stands before the valid header and must not count towards it: the
  // result is 4 kB, or 4096 bytes.
  std::istringstream in(
      "garbage\n"
      "zz-yy r-xp 0 fe:00 11 /usr/lib/libLLVM.so\n"
      "Rss: lots kB\n"
      "7f0000000000-7f0000001000 r-xp 00000000 fe:00 11 /usr/lib/libLLVM.so\n"
      "Rss: 4 kB\n");
  const std::vector<CodeRange> ranges = FindReleasableCode(in, "libLLVM");
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].residentBytes, 4096u);
}

// Gives the Rss of the one mapping that holds the address. It is also 0 when no mapping does, so a
// test should see a nonzero size first.
std::size_t ResidentBytesOf(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0, end = 0;
    // A header opens with two hex addresses, as in 7f0000000000-7f0000001000. A line such as
    // Anonymous starts with a hex digit but lacks the dash, so it yields fewer than two numbers.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(' ') < 40) {
      inside = begin <= at && at < end;
      continue;
    }
    std::size_t kb = 0;
    if (inside && std::sscanf(line.c_str(), "Rss: %zu kB", &kb) == 1) return kb * 1024;
  }
  return 0;
}

// A library-like file mapped as code: released pages leave the resident set and read back the
// same bytes.
TEST(ReleaseCodePagesTest, DropsResidentPagesAndKeepsTheContent) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("libSbReleaseTest-" + std::to_string(getpid()));
  constexpr std::size_t kSize = 64 * 4096;
  {
    std::ofstream out(path, std::ios::binary);
    // Since 251 and 4096 share no factor, the pages begin with different bytes: page 0 with 0,
    // page 1 with 4096 * 7 % 251 = 58.
    for (std::size_t i = 0; i < kSize; ++i) out.put(static_cast<char>(i * 7 % 251));
  }
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Written back, so the pages are clean as an installed library's are.
  ASSERT_EQ(fsync(fd), 0);
  void* map = mmap(nullptr, kSize, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) {
    std::filesystem::remove(path);
    GTEST_SKIP() << "the temporary directory can't hold executable mappings";
  }
  const auto* bytes = static_cast<const unsigned char*>(map);
  unsigned sum = 0;
  // One read per page faults it in; pages never touched would leave nothing to drop.
  for (std::size_t i = 0; i < kSize; i += 4096) sum += bytes[i];
  ASSERT_EQ(ResidentBytesOf(map), kSize);

  EXPECT_EQ(ReleaseCodePages("libSbReleaseTest-"), kSize);
  // Measured before the next loop, whose reads bring the pages in again from the file.
  EXPECT_EQ(ResidentBytesOf(map), 0u);
  unsigned again = 0;
  for (std::size_t i = 0; i < kSize; i += 4096) again += bytes[i];
  EXPECT_EQ(again, sum);
  EXPECT_EQ(bytes[kSize - 1], static_cast<unsigned char>((kSize - 1) * 7 % 251));

  munmap(map, kSize);
  std::filesystem::remove(path);
}

// Code with a page written (as a breakpoint or a text relocation does) stays as it is.
TEST(ReleaseCodePagesTest, KeepsAMappingWithAModifiedPage) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("libSbModifiedTest-" + std::to_string(getpid()));
  constexpr std::size_t kSize = 8 * 4096;
  std::ofstream(path, std::ios::binary) << std::string(kSize, 'a');
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Writable at first so that one page can be changed. A private mapping allows this on a
  // read-only descriptor because writes go to a copy.
  void* map = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  close(fd);
  ASSERT_NE(map, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(map);
  // The volatile reads can't be optimised away, so all eight pages are resident before the write.
  for (std::size_t i = 0; i < kSize; i += 4096)
    (void)*static_cast<volatile unsigned char*>(bytes + i);
  bytes[4096] = 'b';
  // Executable only now, so the mapping looks like code and the written page is the reason to keep
  // it.
  if (mprotect(map, kSize, PROT_READ | PROT_EXEC) != 0) {
    munmap(map, kSize);
    std::filesystem::remove(path);
    GTEST_SKIP() << "the temporary directory can't hold executable mappings";
  }
  EXPECT_EQ(ReleaseCodePages("libSbModifiedTest-"), 0u);
  EXPECT_EQ(ResidentBytesOf(map), kSize);
  EXPECT_EQ(bytes[4096], 'b');
  munmap(map, kSize);
  std::filesystem::remove(path);
}

TEST(ReleaseCodePagesTest, NothingToReleaseWithoutTheLibrary) {
  EXPECT_EQ(ReleaseCodePages("libNoSuchLibraryLoadedHere"), 0u);
}

}  // namespace
}  // namespace sb
