/*
 * Checks an address, then either reports it or starts a program with it, and keeps track of the
 * started children. Open goes through Check and, in Spawn mode, on to Spawn, which gives each
 * child a detached thread that collects its wait status. Those threads and WaitForChildren meet in
 * the Children record under its mutex. A true result from Open means the program started, not that
 * it could show the address; only the exit status can tell more.
 */
#include "platform/services/url_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/services/text_escape.h"

extern char** environ;

namespace sb {

// running and exits change together under the mutex, so once running is 0, exits holds a status
// for each child not yet collected.
struct UrlOpener::Children {
  std::mutex mutex;
  std::condition_variable done;
  int running = 0;
  std::vector<int> exits;  // wait statuses of the children that have exited
};

namespace {

// Folds ASCII letters only, independent of the locale, so "HTTPS" matches "https" in Check.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Spawn actions and attributes, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  // A copy would destroy the same spawn objects twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

UrlOpenerDef DefaultUrlOpenerDef() {
  return UrlOpenerDef{};
}

UrlOpener::UrlOpener(UrlOpenerDef def)
    : def_(std::move(def)), children_(std::make_shared<Children>()) {}

UrlOpener::UrlOpener(StandIn) : UrlOpener(UrlOpenerDef{UrlMode::Report, {}}) {
  standIn_ = true;
}

// Reaping threads are detached and hold the shared record, so nothing here waits for them.
UrlOpener::~UrlOpener() = default;

std::string UrlOpener::Check(std::string_view address) {
  if (address.empty()) return "the address is empty";
  if (address.size() > kMaxLength)
    return fmt::format("the address is longer than {} bytes", kMaxLength);
  // Refusing control characters also keeps a line break out of the "url" output line, which Open
  // writes without escaping.
  for (char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F)
      return "the address holds a space, a control or a non-ASCII character (percent-encode it)";
  }
  const std::size_t colon = address.find(':');
  const std::string scheme = Lower(address.substr(0, colon == std::string_view::npos ? 0 : colon));
  const std::string_view rest = colon == std::string_view::npos ? "" : address.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/')
      return "the address has no host";
    return {};
  }
  if (scheme == "mailto") return rest.empty() ? "the address has no recipient" : "";
  return "only http, https and mailto addresses are opened";
}

bool UrlOpener::Open(std::string_view address) {
  if (standIn_) return false;
  if (const std::string reason = Check(address); !reason.empty()) {
    Log::Warning(fmt::format("URL refused ({}): {}", reason, PrintableForLog(address)));
    return false;
  }
  const std::string text(address);
  if (def_.mode == UrlMode::Report) {
    if (output_) {
      output_->Line("url " + text);
    } else {
      Log::Info("url " + text);
    }
    return true;
  }
  if (!Spawn(text)) return false;
  if (output_) output_->Line("url " + text);
  return true;
}

bool UrlOpener::Spawn(const std::string& address) {
  SpawnSetup setup;
  // Standard output carries automation lines: keep the program off it, and off our input.
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);  // no game files in the browser
#endif
  // A spawned program inherits the signal mask and ignored signals, so it gets an empty mask and
  // the default SIGPIPE action whatever this process has set. Neither applies without its flag in
  // setflags below.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // argv needs writable, null-terminated text, so both strings are local copies that last until
  // the call returns.
  std::string program = def_.program;
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv, environ);
  // posix_spawnp returns the error number itself, so the message uses rc rather than errno.
  if (rc != 0) {
    Log::Error(
        fmt::format("Could not start {}: {}", PrintableForLog(def_.program), std::strerror(rc)));
    return false;
  }
  {
    // Counted before the reaping thread exists, so its decrement can't come first.
    std::lock_guard lock(children_->mutex);
    ++children_->running;
  }
  // Captures the shared record and the pid, not this, because the opener may be destroyed while
  // the child still runs.
  std::thread([children = children_, pid] {
    int status = 0;
    // A signal can interrupt the wait, which is then retried. The lock is taken only afterwards,
    // so a long-running child holds up neither Spawn nor the other threads.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(children->mutex);
    --children->running;
    children->exits.push_back(status);
    children->done.notify_all();
  }).detach();
  return true;
}

// Statuses come in the order they were recorded, not started, and are raw wait values: on Linux
// exit code 3 reads as 768 until WEXITSTATUS decodes it. The list is emptied, so the next call
// returns only later exits.
std::vector<int> UrlOpener::WaitForChildren() {
  std::unique_lock lock(children_->mutex);
  children_->done.wait(lock, [this] { return children_->running == 0; });
  return std::exchange(children_->exits, {});
}

}  // namespace sb
