/*
 * Keeps the process-wide list that owns the assets, and a scope guard that remembers which were
 * there and removes the later ones.
 */
#include "platform/core/asset.h"

#include <algorithm>

namespace sb {
namespace {
std::vector<std::unique_ptr<Asset>>& list() {
  // Allocated once and not freed, so it stays usable during static destruction.
  static auto* assets = new std::vector<std::unique_ptr<Asset>>();
  return *assets;
}
}  // namespace

Asset& Assets::Add(std::unique_ptr<Asset> asset) {
  list().push_back(std::move(asset));
  return *list().back();
}

void Assets::Remove(const Asset& asset) {
  auto& l = list();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& a) { return a.get() == &asset; }),
          l.end());
}

void Assets::Clear() {
  list().clear();
}

const std::vector<std::unique_ptr<Asset>>& Assets::All() {
  return list();
}

AssetsAddedMeanwhile::AssetsAddedMeanwhile() {
  for (const auto& a : Assets::All()) before_.insert(a.get());
}

AssetsAddedMeanwhile::~AssetsAddedMeanwhile() {
  std::vector<const Asset*> added;
  for (const auto& a : Assets::All())
    if (!before_.count(a.get())) added.push_back(a.get());
  // Collected first, because Remove erases from the list the loop above walks.
  for (const Asset* a : added) Assets::Remove(*a);
}

}  // namespace sb
