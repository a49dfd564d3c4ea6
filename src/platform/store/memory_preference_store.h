#pragma once
// A store that lives only in memory: for tests, and the fallback when nothing is installed.

#include <functional>
#include <map>

#include "platform/store/preference_store.h"

namespace sb {

class MemoryPreferenceStore : public PreferenceStore {
 public:
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override {}
  std::vector<PrefEntry> Entries() const override;

 protected:
  std::optional<PrefValue> Read(std::string_view key) const override;
  void Write(std::string_view key, PrefValue value) override;

 private:
  std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace sb
