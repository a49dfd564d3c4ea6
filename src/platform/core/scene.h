#pragma once
// Scenes own their objects. The scene manager keeps the build list, loads scenes by name or
// build position (at the end of the frame, or in the background with progress) and keeps the
// objects that were marked to survive loads.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"

namespace sb {

class Engine;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  // A live scene runs its objects' hooks; a scene being built or holding templates does not.
  bool live() const { return live_; }

  // A new object, active, under parent (or at the root). In a live scene its components get
  // their Awake and OnEnable as they are added.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  std::vector<GameObject*> rootObjects() const;
  GameObject* FindRoot(std::string_view name) const;
  // "/Root/Child/Grandchild"; the first match at each level.
  GameObject* FindByPath(std::string_view path) const;

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend class Engine;
  friend class Lifecycle;

  // The tag index: objects by tag ("Untagged" left out), in the order they got it.
  void Tag(GameObject& object);
  void Untag(GameObject& object);
  const std::vector<GameObject*>* Tagged(std::string_view tag) const;

  std::string name_;
  int buildIndex_;
  bool live_ = false;
  bool closing_ = false;
  std::map<std::string, std::vector<GameObject*>, std::less<>> tagged_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// What a scene load needs from the data layer: read the data (may fail), then build objects.
class SceneData {
 public:
  virtual ~SceneData() = default;
};

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Reads and checks a scene's data; null with an error message on failure.
  virtual std::unique_ptr<SceneData> Read(const std::string& name, std::string& error) = 0;
  // Fills a scene that is not live yet; false with an error message on failure.
  virtual bool Build(const SceneData& data, Scene& scene, std::string& error) = 0;
};

// Scenes made by functions in code; used by tests and as a fallback.
class CodeSceneSource final : public SceneSource {
 public:
  using Builder = std::function<void(Scene&)>;
  void Add(std::string name, Builder builder);
  std::unique_ptr<SceneData> Read(const std::string& name, std::string& error) override;
  bool Build(const SceneData& data, Scene& scene, std::string& error) override;

 private:
  std::map<std::string, Builder> builders_;
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }  // 0.9 once read, 1 once active
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }

 private:
  friend class SceneManager;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void SetBuildList(std::vector<std::string> names);
  const std::vector<std::string>& buildList() const { return buildList_; }
  int BuildIndexOf(std::string_view name) const;  // -1 when not in the list
  void SetSource(SceneSource* source) { source_ = source; }

  // Requests: carried out at the end of this frame. An unknown name or position is logged
  // and ignored; a scene that fails to read or build is logged and the current one stays.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  // Background load: read during a later frame (progress 0.9), activated on the frame after.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Loads at once, outside the frame loop (start-up, tests). Returns false on failure.
  bool LoadSceneNow(const std::string& name, std::string* error = nullptr);

  Scene& GetActiveScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }  // objects that survive loads
  Scene& templates() { return *templates_; }         // prefab objects, never live
  void DontDestroyOnLoad(GameObject& object);

  // In the active scene, then the persistent one.
  GameObject* FindByPath(std::string_view path) const;
  // The active objects of the loaded scenes that have this tag.
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // Visits every object of the loaded scenes, depth first.
  void ForEachObject(bool includeInactive, const std::function<bool(GameObject&)>& visit) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachObject(includeInactive, [&](GameObject& o) {
      for (const auto& c : o.components()) {
        auto* t = ComponentAs<T>(c.get());
        if (t && (includeInactive || t->isActiveAndEnabled())) {
          found = t;
          return false;
        }
      }
      return true;
    });
    return found;
  }

  // Called by the frame loop at the end of the frame.
  void ProcessLoads();
  // Destroys every scene's objects with their hooks; the engine does this before it goes.
  void UnloadAll();

 private:
  struct Request {
    std::string name;
    std::shared_ptr<AsyncOperation> op;  // null for an immediate load
    std::unique_ptr<SceneData> data;     // read, waiting to be built
    int readFrame = -1;
  };
  bool Resolve(int buildIndex, std::string& name) const;
  bool Activate(const std::string& name, const SceneData& data, std::string& error);
  void Unload(std::unique_ptr<Scene>& scene);

  Engine& engine_;
  SceneSource* source_ = nullptr;
  std::vector<std::string> buildList_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> templates_;
  std::vector<Request> requests_;
};

}  // namespace sb
