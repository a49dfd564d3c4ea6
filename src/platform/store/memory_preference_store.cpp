/*
 * Keeps two maps: reads, writes and deletions work on values_, while synced_ is a full copy taken
 * at each commit point. Until the next commit, a deleted key is therefore still found by
 * AfterPowerCut.
 */
#include "platform/store/memory_preference_store.h"

namespace sb {

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() {
  values_.clear();
}

void MemoryPreferenceStore::Save() {
  // Inside a durable scope this does nothing; the outermost EndDurable copies instead, so a
  // half-finished group never reaches synced_.
  if (durableDepth_ == 0) synced_ = values_;
}

void MemoryPreferenceStore::EndDurable() {
  // An unmatched call changes nothing. With two nested scopes the depth goes 2, 1, 0, and only the
  // last step copies.
  if (durableDepth_ > 0 && --durableDepth_ == 0) synced_ = values_;
}

std::optional<PrefValue> MemoryPreferenceStore::AfterPowerCut(std::string_view key) const {
  const auto it = synced_.find(key);
  if (it == synced_.end()) return std::nullopt;
  return it->second;
}

std::int32_t MemoryPreferenceStore::IntAfterPowerCut(std::string_view key,
                                                     std::int32_t defaultValue) const {
  const std::optional<PrefValue> value = AfterPowerCut(key);
  const std::int32_t* i = value ? std::get_if<std::int32_t>(&*value) : nullptr;
  return i ? *i : defaultValue;
}

std::vector<PrefEntry> MemoryPreferenceStore::Entries() const {
  std::vector<PrefEntry> entries;
  entries.reserve(values_.size());
  // The map iterates in key order, which gives the sorting that Entries promises.
  for (const auto& [key, value] : values_) entries.push_back({key, value});
  return entries;
}

std::optional<PrefValue> MemoryPreferenceStore::Read(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryPreferenceStore::Write(std::string_view key, PrefValue value) {
  // The transparent comparator finds a string_view directly, so a std::string key is built only
  // for a new entry.
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

}  // namespace sb
