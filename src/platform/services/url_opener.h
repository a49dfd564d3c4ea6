#pragma once
// Opens web and mail addresses in the desktop's browser or mail program. Only http, https and
// mailto addresses of printable ASCII (at most kMaxLength bytes) are opened; anything else is
// refused with a log line. The program (xdg-open) is started directly with the address as its
// one argument, never through a shell, and the child is reaped when it exits.
//
//   Open(address)        true when it was handed on (or reported, in Report mode)
//   Check(address)       the reason it would be refused, or empty
//   WaitForChildren()    blocks until every started program has exited; their exit statuses
//   SetOutput            the "url ADDRESS" line for automation, for each address opened or
//                        reported
//
// Main thread only, except the reaping threads, which touch only their own shared record.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/service_output.h"

namespace sb {

enum class UrlMode {
  Spawn,   // start the program
  Report,  // headless: print the "url" line and start nothing
};

struct UrlOpenerDef {
  UrlMode mode = UrlMode::Spawn;
  std::string program = "xdg-open";  // found on PATH unless it contains a "/"
};
UrlOpenerDef DefaultUrlOpenerDef();

class UrlOpener {
 public:
  static constexpr std::size_t kMaxLength = 2048;

  explicit UrlOpener(UrlOpenerDef def = DefaultUrlOpenerDef());
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  bool Open(std::string_view address);
  static std::string Check(std::string_view address);
  std::vector<int> WaitForChildren();

  void SetOutput(ServiceOutput* output) { output_ = output; }
  UrlMode mode() const { return def_.mode; }

 private:
  friend class Services;
  struct StandIn {};
  explicit UrlOpener(StandIn);
  struct Children;

  bool Spawn(const std::string& address);

  UrlOpenerDef def_;
  bool standIn_ = false;
  std::shared_ptr<Children> children_;
  ServiceOutput* output_ = nullptr;
};

}  // namespace sb
