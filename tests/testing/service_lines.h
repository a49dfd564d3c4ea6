#pragma once
// A service output that keeps the lines a service writes, in order, for a test to read.

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/service_output.h"

namespace sb::testing {

struct ServiceLines : ServiceOutput {
  std::vector<std::string> lines;
  void Line(std::string_view text) override { lines.emplace_back(text); }
};

}  // namespace sb::testing
