#pragma once
// Where services report what went out (an ad request, a design event, a URL), one line each in
// the exact text that automation reads: "ad interstitial 2", "event MainMenu_Screen",
// "url https://...". The headless runner prefixes the time and prints them. Main thread only.

#include <string_view>

namespace sb {

class ServiceOutput {
 public:
  virtual ~ServiceOutput() = default;
  virtual void Line(std::string_view text) = 0;
};

}  // namespace sb
