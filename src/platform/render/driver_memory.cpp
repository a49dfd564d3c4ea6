#include "platform/render/driver_memory.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace sb {
namespace {

struct Mapping {
  CodeRange range;
  bool candidate = false;
  bool modified = false;  // any private page written (breakpoints, text relocations)
};

// "7f00-7f80 r-xp 00000000 fe:00 123   /usr/lib/libX.so" -> the mapping, or false for a
// field line ("Rss:   12 kB").
bool ParseHeader(const std::string& line, std::string_view prefix, Mapping& out) {
  // Most lines are fields, whose first word has no '-': they go without building a stream.
  const std::size_t firstSpace = line.find(' ');
  if (line.find('-') >= firstSpace) return false;
  std::istringstream in(line);
  std::string range, perms, offset, device, inode, path;
  if (!(in >> range >> perms >> offset >> device >> inode)) return false;
  const std::size_t dash = range.find('-');
  if (dash == std::string::npos || perms.size() != 4) return false;
  std::getline(in >> std::ws, path);
  try {
    out = Mapping{};
    out.range.begin = std::stoull(range.substr(0, dash), nullptr, 16);
    out.range.end = std::stoull(range.substr(dash + 1), nullptr, 16);
  } catch (const std::exception&) {
    return false;
  }
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  out.candidate =
      perms == "r-xp" && inode != "0" && name.substr(0, prefix.size()) == prefix && !prefix.empty();
  return true;
}

// "Anonymous:   4 kB" -> 4096 under key "Anonymous".
bool ParseField(const std::string& line, std::string_view key, std::size_t& bytes) {
  if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != ':')
    return false;
  std::istringstream in(line.substr(key.size() + 1));
  std::size_t kb = 0;
  if (!(in >> kb)) return false;
  bytes = kb * 1024;
  return true;
}

}  // namespace

std::vector<CodeRange> FindReleasableCode(std::istream& smaps, std::string_view libraryPrefix) {
  std::vector<CodeRange> ranges;
  Mapping current;
  bool open = false;
  auto finish = [&] {
    if (open && current.candidate && !current.modified && current.range.end > current.range.begin)
      ranges.push_back(current.range);
  };
  std::string line;
  while (std::getline(smaps, line)) {
    Mapping next;
    if (ParseHeader(line, libraryPrefix, next)) {
      finish();
      current = next;
      open = true;
      continue;
    }
    if (!open || !current.candidate) continue;  // only the candidates' fields matter
    std::size_t bytes = 0;
    if (ParseField(line, "Rss", bytes)) current.range.residentBytes = bytes;
    if ((ParseField(line, "Anonymous", bytes) || ParseField(line, "Private_Dirty", bytes)) &&
        bytes > 0)
      current.modified = true;
  }
  finish();
  return ranges;
}

#ifdef __linux__
namespace {

// The same ranges as FindReleasableCode finds in smaps, which the kernel writes by walking the
// page tables of every mapping (some 20 ms with the GL driver loaded): the candidates from
// /proc/self/maps, then only their pages from /proc/self/pagemap. A present page that is no
// longer the file's (copied on write) or a swapped one is a modified one. None where pagemap
// can't be read.
std::optional<std::vector<CodeRange>> FindReleasableCodeByPages(std::string_view libraryPrefix) {
  std::ifstream maps("/proc/self/maps");
  if (!maps.is_open()) return std::nullopt;
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return std::nullopt;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<CodeRange> ranges;
  std::vector<std::uint64_t> entries;
  std::string line;
  while (std::getline(maps, line)) {
    Mapping m;
    if (!ParseHeader(line, libraryPrefix, m) || !m.candidate || m.range.end <= m.range.begin)
      continue;
    entries.resize((m.range.end - m.range.begin) / page);
    const std::size_t want = entries.size() * sizeof(std::uint64_t);
    const off_t at = static_cast<off_t>(m.range.begin / page * sizeof(std::uint64_t));
    if (pread(pagemap, entries.data(), want, at) != static_cast<ssize_t>(want)) {
      close(pagemap);
      return std::nullopt;
    }
    for (const std::uint64_t e : entries) {
      const bool present = e >> 63 & 1, swapped = e >> 62 & 1, file = e >> 61 & 1;
      if (present) m.range.residentBytes += page;
      if (swapped || (present && !file)) m.modified = true;
    }
    if (!m.modified) ranges.push_back(m.range);
  }
  close(pagemap);
  return ranges;
}

}  // namespace
#endif

std::size_t ReleaseCodePages(std::string_view libraryPrefix) {
#ifdef __linux__
  std::optional<std::vector<CodeRange>> found = FindReleasableCodeByPages(libraryPrefix);
  if (!found) {
    std::ifstream smaps("/proc/self/smaps");
    if (!smaps.is_open()) return 0;
    found = FindReleasableCode(smaps, libraryPrefix);
  }
  std::size_t released = 0;
  for (const CodeRange& r : *found) {
    // On a private mapping this drops the page-table entries; unmodified pages read back from
    // the file on their next use, so the code is unchanged.
    if (madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) == 0)
      released += r.residentBytes;
  }
  return released;
#else
  (void)libraryPrefix;
  return 0;
#endif
}

std::size_t ReleaseShaderCompilerPages() {
  return ReleaseCodePages("libLLVM");
}

}  // namespace sb
