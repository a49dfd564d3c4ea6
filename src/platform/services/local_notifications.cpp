/*
 * Keeps a list of pending notifications ordered by due time and mirrors it in a JSON file. The
 * constructor loads the file; Schedule and Cancel edit pending_, rewrite the whole file through
 * Store and put the old list back if that fails. TakeDue hands the entries whose time has come to
 * its caller and gives repeating ones their next time. Reading is strict: the JSON helpers throw
 * on the first thing that doesn't fit, and Load catches it, sets the file aside and starts empty.
 */
#include "platform/services/local_notifications.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "platform/core/log.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Millis = std::chrono::milliseconds;
using UtcMs = std::chrono::sys_time<Millis>;

// Store writes this number and Load demands it, so raising it makes Load treat existing lists as
// damaged. The message in Load spells out the 1 as well.
constexpr int kFileVersion = 1;

// A value missing from the table gets the first entry's name, while ValueOf throws on an unknown
// name, since there the text comes from a file.
template <class E, std::size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& names, E value) {
  for (const auto& [e, name] : names)
    if (e == value) return name;
  return names[0].second;
}

template <class E, std::size_t N>
E ValueOf(const std::array<std::pair<E, std::string_view>, N>& names, const std::string& name) {
  for (const auto& [e, n] : names)
    if (n == name) return e;
  throw std::invalid_argument("unknown name '" + name + "'");
}

// These names are stored in the file, so renaming one makes lists that already use it unreadable.
// The first entry is also NameOf's fallback.
constexpr std::array<std::pair<NotificationExecuteMode, std::string_view>, 3> kModes{{
    {NotificationExecuteMode::Inexact, "Inexact"},
    {NotificationExecuteMode::Exact, "Exact"},
    {NotificationExecuteMode::ExactAndAllowWhileIdle, "ExactAndAllowWhileIdle"},
}};

constexpr std::array<std::pair<NotificationImportance, std::string_view>, 6> kImportances{{
    {NotificationImportance::Default, "Default"},
    {NotificationImportance::High, "High"},
    {NotificationImportance::Max, "Max"},
    {NotificationImportance::Low, "Low"},
    {NotificationImportance::Min, "Min"},
    {NotificationImportance::None, "None"},
}};

// The keys must match those FromJson takes, as it refuses an entry that lacks one. A key added to
// both makes older files count as damaged unless reading it is made optional.
Json ToJson(const PendingNotification& p) {
  const NotificationRecord& r = p.record;
  return Json{{"id", r.id},
              {"delaySeconds", r.delaySeconds},
              {"scheduledUtcMs", p.scheduledUtc.time_since_epoch().count()},
              {"dueUtcMs", p.dueUtc.time_since_epoch().count()},
              {"title", r.title},
              {"message", r.message},
              {"ticker", r.ticker},
              {"sound", r.sound},
              {"customSound", r.customSound},
              {"vibrate", r.vibrate},
              {"vibrationPatternMs", r.vibrationPatternMs},
              {"light", r.light},
              {"lightOnMs", r.lightOnMs},
              {"lightOffMs", r.lightOffMs},
              {"lightColor", r.lightColor},
              {"smallIcon", r.smallIcon},
              {"smallIconColor", r.smallIconColor},
              {"largeIcon", r.largeIcon},
              {"executeMode", ExecuteModeName(r.executeMode)},
              {"importance", ImportanceName(r.importance)},
              {"callbackData", r.callbackData},
              {"group", r.group},
              {"groupSummary", r.groupSummary},
              {"channelId", r.channelId},
              {"channelName", r.channelName},
              {"multiline", r.multiline},
              {"repeatSeconds", r.repeatSeconds}};
}

// Times the list may hold: from year 1 to year 9999, as the dates are shown; delays and periods
// up to a few centuries. Anything beyond was not written by us and would overflow the arithmetic.
constexpr std::int64_t kMinUtcMs = -62135596800000;  // 0001-01-01T00:00:00Z
constexpr std::int64_t kMaxUtcMs = 253402300799999;  // 9999-12-31T23:59:59.999Z
// About 317 years. Times 1000 this is 10^13 milliseconds, far inside 64 bits, so converting a
// checked delay or period can't overflow.
constexpr std::int64_t kMaxSeconds = 10'000'000'000;

// A whole number of the json, in T's range: nlohmann would wrap 2^40 to 0 and a float to
// anything.
template <class T>
T Whole(const Json& j, const std::string& where) {
  if (!j.is_number_integer())
    throw std::invalid_argument(where + " has the wrong type (" +
                                (j.is_number() ? "not a whole number" : "not a number") + ")");
  // The parser stores non-negative integers as unsigned, so each kind is compared in its own type.
  // For an int, 2^40 is above 2147483647 and is refused here before the cast could cut it down.
  const bool fits = j.is_number_unsigned()
                        ? j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<T>::max())
                        : j.get<std::int64_t>() >= std::int64_t(std::numeric_limits<T>::min()) &&
                              j.get<std::int64_t>() <= std::int64_t(std::numeric_limits<T>::max());
  if (!fits) throw std::invalid_argument(where + " is out of range (" + j.dump() + ")");
  return static_cast<T>(j.get<std::int64_t>());
}

// Every key is required, with its exact type: a list that isn't wholly ours is damaged.
template <class T>
void Take(const Json& j, const char* key, T& out) {
  const auto it = j.find(key);
  if (it == j.end()) throw std::invalid_argument(std::string("missing \"") + key + "\"");
  const std::string where = std::string("\"") + key + "\"";
  // bool counts as integral in C++ but is a type of its own in JSON, so it goes to the last
  // branch, where get throws for anything but true or false.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    out = Whole<T>(*it, where);
  } else if constexpr (std::is_same_v<T, std::vector<int>>) {
    if (!it->is_array()) throw std::invalid_argument(where + " has the wrong type");
    out.clear();
    // Each element goes through Whole, because get on the whole vector would convert elements
    // without a range check.
    for (const Json& v : *it) out.push_back(Whole<int>(v, where));
  } else {
    try {
      out = it->get<T>();
    } catch (const Json::exception&) {
      throw std::invalid_argument(where + " has the wrong type");
    }
  }
}

void InRange(std::int64_t value, std::int64_t low, std::int64_t high, const char* key) {
  if (value < low || value > high)
    throw std::invalid_argument(std::string("\"") + key + "\" is out of range (" +
                                std::to_string(value) + ")");
}

PendingNotification FromJson(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument("an entry is not an object");
  PendingNotification p;
  NotificationRecord& r = p.record;
  std::int64_t scheduled = 0, due = 0;
  std::string mode, importance;
  Take(j, "id", r.id);
  Take(j, "delaySeconds", r.delaySeconds);
  Take(j, "scheduledUtcMs", scheduled);
  Take(j, "dueUtcMs", due);
  Take(j, "title", r.title);
  Take(j, "message", r.message);
  Take(j, "ticker", r.ticker);
  Take(j, "sound", r.sound);
  Take(j, "customSound", r.customSound);
  Take(j, "vibrate", r.vibrate);
  Take(j, "vibrationPatternMs", r.vibrationPatternMs);
  Take(j, "light", r.light);
  Take(j, "lightOnMs", r.lightOnMs);
  Take(j, "lightOffMs", r.lightOffMs);
  Take(j, "lightColor", r.lightColor);
  Take(j, "smallIcon", r.smallIcon);
  Take(j, "smallIconColor", r.smallIconColor);
  Take(j, "largeIcon", r.largeIcon);
  Take(j, "executeMode", mode);
  Take(j, "importance", importance);
  Take(j, "callbackData", r.callbackData);
  Take(j, "group", r.group);
  Take(j, "groupSummary", r.groupSummary);
  Take(j, "channelId", r.channelId);
  Take(j, "channelName", r.channelName);
  Take(j, "multiline", r.multiline);
  Take(j, "repeatSeconds", r.repeatSeconds);
  // The ranges are checked before the values become time points, so the arithmetic in TakeDue
  // starts from bounded numbers. The due time isn't compared with scheduled time plus delay:
  // TakeDue moves a repeating entry's due time on and leaves the other two as they were.
  InRange(scheduled, kMinUtcMs, kMaxUtcMs, "scheduledUtcMs");
  InRange(due, kMinUtcMs, kMaxUtcMs, "dueUtcMs");
  InRange(r.delaySeconds, 0, kMaxSeconds, "delaySeconds");
  InRange(r.repeatSeconds, 0, kMaxSeconds, "repeatSeconds");
  r.executeMode = ValueOf(kModes, mode);
  r.importance = ValueOf(kImportances, importance);
  p.scheduledUtc = UtcMs{Millis{scheduled}};
  p.dueUtc = UtcMs{Millis{due}};
  return p;
}

// Keeps the damaged file beside the new one: notifications.json.damaged, .damaged-2, ...
fs::path MoveAside(const fs::path& path, std::error_code& ec) {
  fs::path target = path.string() + ".damaged";
  // The search ends at .damaged-999; if that is taken too, the rename replaces it. The rename also
  // overwrites ec, so the caller learns only whether the move itself worked.
  for (int n = 2; fs::exists(target, ec) && n < 1000; ++n)
    target = path.string() + ".damaged-" + std::to_string(n);
  fs::rename(path, target, ec);
  return target;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from what was accepted; a call
    // interrupted by a signal is simply repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Entries due at the same moment go by id, which gives them a fixed order.
bool SortedByDue(const PendingNotification& a, const PendingNotification& b) {
  return a.dueUtc < b.dueUtc || (a.dueUtc == b.dueUtc && a.record.id < b.record.id);
}

}  // namespace

std::string_view ExecuteModeName(NotificationExecuteMode mode) {
  return NameOf(kModes, mode);
}
std::string_view ImportanceName(NotificationImportance importance) {
  return NameOf(kImportances, importance);
}

LocalNotifications::LocalNotifications(LocalNotificationsDef def)
    : def_(std::move(def)), path_(def_.dataDir / kFileName) {
  Load();
}

LocalNotifications::LocalNotifications(StandIn) : standIn_(true) {}

UtcMs LocalNotifications::Now() const {
  if (def_.now) return def_.now();
  return std::chrono::time_point_cast<Millis>(std::chrono::system_clock::now());
}

void LocalNotifications::Load() {
  std::error_code ec;
  // No file is the normal first start, so nothing is logged.
  if (!fs::exists(path_, ec)) return;
  std::string problem;
  try {
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw std::invalid_argument("can't be read");
    std::ostringstream text;
    text << in.rdbuf();
    const Json doc = Json::parse(text.str());
    // The order of the tests matters: value throws on anything but an object, and indexing a const
    // Json with an absent key is undefined, so contains comes before the lookup.
    if (!doc.is_object() || doc.value("version", 0) != kFileVersion || !doc.contains("pending") ||
        !doc["pending"].is_array())
      throw std::invalid_argument("not a notification list of version 1");
    // Entries gather in a local list, so one bad entry rejects the whole file and leaves pending_
    // empty rather than half filled.
    std::vector<PendingNotification> loaded;
    for (const Json& entry : doc["pending"]) loaded.push_back(FromJson(entry));
    std::sort(loaded.begin(), loaded.end(), SortedByDue);
    pending_ = std::move(loaded);
    return;
  } catch (const std::exception& e) {
    problem = e.what();
  }
  // Left in place, the damaged file would be replaced by the next Store.
  const fs::path aside = MoveAside(path_, ec);
  if (ec)
    Log::Error("notifications file " + path_.string() + " is damaged (" + problem +
               ") and couldn't be moved aside: " + ec.message() + "; starting with none pending");
  else
    Log::Error("notifications file " + path_.string() + " is damaged (" + problem +
               "); moved it to " + aside.string() + " and starting with none pending");
}

// Writes the list to a temporary file beside the real one and renames it over that, so a failure
// on the way leaves the previous file whole. On false, error is set and the caller decides what
// becomes of pending_.
bool LocalNotifications::Store(std::string& error) {
  // Made an array explicitly, so an empty list is written as [] and not null, which Load would
  // reject.
  Json list = Json::array();
  for (const PendingNotification& p : pending_) list.push_back(ToJson(p));
  const std::string text = Json{{"version", kFileVersion}, {"pending", list}}.dump(2) + "\n";
  std::error_code ec;
  // A failure here isn't tested, because the open below then fails and reports it.
  fs::create_directories(def_.dataDir, ec);
  const fs::path temp = path_.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "can't write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  // The data must be on disk before the rename; otherwise a crash could leave the real name
  // pointing at an incomplete file.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  // close may change errno, so the reason for the failed write is kept first.
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    error = "can't write " + temp.string() + ": " + std::strerror(savedErrno);
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, path_, ec);
  if (ec) {
    error = "can't replace " + path_.string() + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

void LocalNotifications::Report(const std::string& line) {
  if (output_) output_->Line(line);
}

bool LocalNotifications::Cancel(int id, std::string& error) {
  // The line goes out before anything is tried, so it reports the request and not its success.
  Report("notify cancel " + std::to_string(id));
  if (standIn_) return true;
  const std::vector<PendingNotification> before = pending_;
  std::erase_if(pending_, [id](const PendingNotification& p) { return p.record.id == id; });
  if (pending_.size() == before.size()) return true;  // nothing to remove, nothing to save
  if (Store(error)) return true;
  pending_ = before;
  return false;
}

// An id already pending is replaced, not added twice. A delay of 0 is allowed and is due at once.
bool LocalNotifications::Schedule(const NotificationRecord& record, std::string& error) {
  Report("notify schedule " + std::to_string(record.id) + " " +
         std::to_string(record.delaySeconds));
  if (standIn_) return true;
  if (record.delaySeconds < 0) {
    error = "the delay is negative (" + std::to_string(record.delaySeconds) + " s)";
    return false;
  }
  if (record.delaySeconds > kMaxSeconds || record.repeatSeconds < 0 ||
      record.repeatSeconds > kMaxSeconds) {
    error = "the delay or the period is out of range (" + std::to_string(record.delaySeconds) +
            " s, " + std::to_string(record.repeatSeconds) + " s)";
    return false;
  }
  const std::int64_t nowMs = Now().time_since_epoch().count();
  // The limits above must be checked first, so that the product can't overflow. Subtracting keeps
  // the test itself in range: with a delay of 60 s, now may be at most kMaxUtcMs - 60000.
  if (nowMs < kMinUtcMs || nowMs > kMaxUtcMs - record.delaySeconds * 1000) {
    error = "the due time is past year 9999";
    return false;
  }
  const std::vector<PendingNotification> before = pending_;
  std::erase_if(pending_, [&](const PendingNotification& p) { return p.record.id == record.id; });
  PendingNotification p;
  p.record = record;
  p.scheduledUtc = Now();
  p.dueUtc = p.scheduledUtc + std::chrono::seconds{record.delaySeconds};
  // upper_bound needs pending_ sorted by the same comparison, and inserting at its result keeps it
  // so.
  pending_.insert(std::upper_bound(pending_.begin(), pending_.end(), p, SortedByDue), p);
  if (Store(error)) return true;
  pending_ = before;  // what is pending stays what the file says
  return false;
}

std::vector<PendingNotification> LocalNotifications::TakeDue() {
  std::vector<PendingNotification> due;
  if (standIn_) return due;
  const UtcMs now = Now();
  std::vector<PendingNotification> later;
  for (PendingNotification& p : pending_) {
    if (p.dueUtc > now) {
      later.push_back(std::move(p));
      continue;
    }
    // A copy, because a repeating entry is changed and kept below; the caller sees the due time
    // that was reached, not the next one.
    due.push_back(p);
    // A repeating one comes back after its period, from the first time still ahead.
    if (p.record.repeatSeconds > 0) {
      const auto period = std::chrono::seconds{p.record.repeatSeconds};
      // Missed periods collapse into one delivery. Due at 10:00 with a period of one hour and
      // taken at 12:30, the quotient is 2, plus 1 is 3, so the next time is 13:00. Taken exactly
      // on time, the quotient is 0 and it moves one period on.
      const auto periods = (now - p.dueUtc) / period + 1;
      p.dueUtc += period * periods;
      // A next time past year 9999 ends the repetition; stored, it would make FromJson refuse the
      // whole file.
      if (p.dueUtc.time_since_epoch().count() <= kMaxUtcMs) later.push_back(std::move(p));
    }
  }
  if (due.empty()) return due;
  std::sort(later.begin(), later.end(), SortedByDue);
  pending_ = std::move(later);
  std::string error;
  // Unlike in Schedule and Cancel, the old list isn't restored: the due entries are still handed
  // out, and the next Store that works saves the new list.
  if (!Store(error)) Log::Error("notifications: " + error);
  return due;
}

}  // namespace sb
