#pragma once
// Data assets: named objects that belong to no scene (sound settings, clip data). They live in
// one process-wide list until removed.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace sb {

class Asset : public Object {
 public:
  explicit Asset(std::string name = {}) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class Assets {
 public:
  static Asset& Add(std::unique_ptr<Asset> asset);
  static void Remove(const Asset& asset);
  static void Clear();
  static const std::vector<std::unique_ptr<Asset>>& All();

  template <class T>
  static T* FindFirst() {
    for (const auto& a : All())
      if (auto* t = dynamic_cast<T*>(a.get())) return t;
    return nullptr;
  }
};

// Assets added while this lives are removed when it ends; those there before stay. For tools
// that load designer data beside the running game's (the check, the tree dump).
class AssetsAddedMeanwhile {
 public:
  AssetsAddedMeanwhile();
  ~AssetsAddedMeanwhile();
  AssetsAddedMeanwhile(const AssetsAddedMeanwhile&) = delete;
  AssetsAddedMeanwhile& operator=(const AssetsAddedMeanwhile&) = delete;

 private:
  std::set<const Asset*> before_;
};

}  // namespace sb
