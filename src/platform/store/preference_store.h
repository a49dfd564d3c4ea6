#pragma once
// The saved-state store: typed values (32-bit int, 32-bit float, text) under exact string keys.
//
// A read of a missing key, or of a key that holds another kind, yields the default given with
// the read. The store reports no errors to its callers: problems go to the log.
//
// One store is current per process, installed in the service locator (Services::Install,
// Services::prefs() in platform/services/services.h) by the application and replaced by
// tests. With none installed, prefs() hands out one in memory and logs one warning, so a
// missing install loses the session's values but never crashes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sb {

enum class PrefKind { Int, Float, String };

// The variant's index order matches PrefKind.
using PrefValue = std::variant<std::int32_t, float, std::string>;

std::string_view PrefKindName(PrefKind kind);  // "int", "float", "string"
inline PrefKind KindOf(const PrefValue& value) {
  return static_cast<PrefKind>(value.index());
}

struct PrefEntry {
  std::string key;
  PrefValue value;
  PrefKind kind() const { return KindOf(value); }
};

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  void SetInt(std::string_view key, std::int32_t value);
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  void SetFloat(std::string_view key, float value);
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetString(std::string_view key, std::string_view value);

  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Save() = 0;  // flush to durable storage
  // The writes between the two land in one commit, made durable (synced) when it ends: coins
  // paid or spent, together with what they pay for, survive a crash and a power cut whole.
  // They nest; only the outermost pair commits. Use DurableCommit rather than these.
  virtual void BeginDurable() {}
  virtual void EndDurable() {}
  virtual std::vector<PrefEntry> Entries() const = 0;  // every entry, sorted by key bytes

 protected:
  virtual std::optional<PrefValue> Read(std::string_view key) const = 0;
  virtual void Write(std::string_view key, PrefValue value) = 0;
};

// Scope of one durable commit on a store (Services::prefs() for the current one).
class DurableCommit {
 public:
  explicit DurableCommit(PreferenceStore& store) : store_(store) { store_.BeginDurable(); }
  ~DurableCommit() { store_.EndDurable(); }
  DurableCommit(const DurableCommit&) = delete;
  DurableCommit& operator=(const DurableCommit&) = delete;

 private:
  PreferenceStore& store_;
};

}  // namespace sb
