#pragma once
// The device the game runs on: memory size, quality level and vibration. Installed by the
// application (Services, services.h). Main thread only.
//
//   systemMemorySize()                    megabytes: the override, else the machine's
//   qualityLevel(), SetQualityLevel(n)    0 .. qualityLevelCount() - 1; out of range is clamped
//   QualityName(n), qualityNames()        "Low", "Medium", "High"
//   Vibrate(), vibrationCount()           a vibration request, recorded (and passed to the hook)

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

struct DeviceDef {
  int memoryMb = 0;  // --device-memory; 0 reads the machine's
  std::vector<std::string> qualityNames = {"Low", "Medium", "High"};
  int qualityLevel = 2;  // until the game sets one
};
DeviceDef DefaultDeviceDef();

class Device {
 public:
  explicit Device(DeviceDef def = DefaultDeviceDef());

  int systemMemorySize() const { return memoryMb_; }

  int qualityLevel() const { return qualityLevel_; }
  void SetQualityLevel(int level);
  int qualityLevelCount() const { return static_cast<int>(def_.qualityNames.size()); }
  std::string_view QualityName(int level) const;  // "" out of range
  const std::vector<std::string>& qualityNames() const { return def_.qualityNames; }

  void Vibrate();
  int vibrationCount() const { return vibrations_; }
  // Where a vibration goes besides the count (gamepad rumble in a window).
  void SetVibrationHook(std::function<void()> hook) { hook_ = std::move(hook); }

  // The machine's memory in megabytes, from /proc/meminfo or sysconf; 0 if neither answers.
  static int MachineMemoryMb();

 private:
  DeviceDef def_;
  int memoryMb_ = 0;
  int qualityLevel_ = 0;
  int vibrations_ = 0;
  std::function<void()> hook_;
};

}  // namespace sb
