#pragma once
// A store that lives only in memory: for tests, and the fallback when nothing is installed.
// It keeps what the file store would have on disk after a power cut (the values as of the last
// Save or durable commit), so tests can check what survives one.

#include <functional>
#include <map>

#include "platform/store/preference_store.h"

namespace sb {

class MemoryPreferenceStore : public PreferenceStore {
 public:
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override;
  void BeginDurable() override { ++durableDepth_; }
  void EndDurable() override;
  std::vector<PrefEntry> Entries() const override;

  // The value a power cut now would leave, or none.
  std::optional<PrefValue> AfterPowerCut(std::string_view key) const;
  std::int32_t IntAfterPowerCut(std::string_view key, std::int32_t defaultValue = 0) const;

 protected:
  std::optional<PrefValue> Read(std::string_view key) const override;
  void Write(std::string_view key, PrefValue value) override;

 private:
  std::map<std::string, PrefValue, std::less<>> values_;
  std::map<std::string, PrefValue, std::less<>> synced_;
  int durableDepth_ = 0;
};

}  // namespace sb
