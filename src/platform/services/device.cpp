/*
 * Holds the device facts that the game asks for: memory size, quality level and a count of
 * vibrations. The constructor settles memory once, from the definition or the machine, and both it
 * and the setter keep the quality level inside the list of names.
 */
#include "platform/services/device.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace sb {

DeviceDef DefaultDeviceDef() {
  return DeviceDef{};
}

Device::Device(DeviceDef def) : def_(std::move(def)) {
  // Must come before the clamp below: with no names the upper bound would be -1, under the lower
  // bound, which std::clamp doesn't allow.
  if (def_.qualityNames.empty()) def_.qualityNames = DeviceDef{}.qualityNames;
  if (def_.memoryMb < 0)
    Log::Warning(
        fmt::format("Device: memory {} MB is not a size; using the machine's", def_.memoryMb));
  memoryMb_ = def_.memoryMb > 0 ? def_.memoryMb : MachineMemoryMb();
  qualityLevel_ = std::clamp(def_.qualityLevel, 0, qualityLevelCount() - 1);
}

int Device::MachineMemoryMb() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "MemTotal: %lld kB", &kb) == 1) break;
      kb = -1;
    }
    std::fclose(f);
    // The value is in kB, so 16384000 gives 16000 MB; the cap keeps the result within an int.
    if (kb > 0) return static_cast<int>(std::min<long long>(kb / 1024, 1LL << 30));
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    return static_cast<int>(
        std::min<long long>(static_cast<long long>(pages) * pageSize / (1024 * 1024), 1LL << 30));
  return 0;
}

void Device::SetQualityLevel(int level) {
  const int clamped = std::clamp(level, 0, qualityLevelCount() - 1);
  if (clamped != level)
    Log::Warning(fmt::format("Device: no quality level {}; using {}", level, clamped));
  qualityLevel_ = clamped;
}

// The view points into def_, so it must not outlive the device.
std::string_view Device::QualityName(int level) const {
  if (level < 0 || level >= qualityLevelCount()) return {};
  return def_.qualityNames[static_cast<std::size_t>(level)];
}

void Device::Vibrate() {
  ++vibrations_;
  if (hook_) hook_();
}

}  // namespace sb
