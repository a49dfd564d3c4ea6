/*
 * Exercises a Device through its public calls: the memory size it reports, the range of quality
 * levels, and vibration with or without a hook. The fixture's log capture lets a test demand a
 * warning for bad input and silence for good input.
 */
#include "platform/services/device.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace sb {
namespace {

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() { Log::SetConsoleEnabled(false); }
  ~DeviceTest() override { Log::SetConsoleEnabled(true); }
  LogCapture log;
};

TEST_F(DeviceTest, MemoryIsTheOverrideElseTheMachines) {
  DeviceDef def;
  def.memoryMb = 2048;
  EXPECT_EQ(Device(def).systemMemorySize(), 2048);
  const int machine = Device::MachineMemoryMb();
  EXPECT_GT(machine, 64);
  EXPECT_EQ(Device().systemMemorySize(), machine);
  // A size below zero is reported and then ignored, so the machine's own figure comes back.
  def.memoryMb = -5;
  EXPECT_EQ(Device(def).systemMemorySize(), machine);
  EXPECT_TRUE(log.AnyContaining("-5 MB is not a size"));
}

TEST_F(DeviceTest, QualityLevelsHaveNamesAndStayInRange) {
  Device device;
  ASSERT_EQ(device.qualityLevelCount(), 3);
  EXPECT_EQ(device.QualityName(0), "Low");
  EXPECT_EQ(device.QualityName(2), "High");
  EXPECT_EQ(device.QualityName(3), "");
  device.SetQualityLevel(1);
  EXPECT_EQ(device.qualityLevel(), 1);
  EXPECT_TRUE(log.lines().empty());
  // Levels outside 0 to 2 go to the nearest end, 7 to 2 and -1 to 0, with one log line each.
  device.SetQualityLevel(7);
  EXPECT_EQ(device.qualityLevel(), 2);
  device.SetQualityLevel(-1);
  EXPECT_EQ(device.qualityLevel(), 0);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(DeviceTest, VibrationIsCountedAndPassedToTheHook) {
  Device device;
  int rumbles = 0;
  // No hook is set yet, but the call still counts: two vibrations, one rumble.
  device.Vibrate();
  device.SetVibrationHook([&rumbles] { ++rumbles; });
  device.Vibrate();
  EXPECT_EQ(device.vibrationCount(), 2);
  EXPECT_EQ(rumbles, 1);
}

}  // namespace
}  // namespace sb
