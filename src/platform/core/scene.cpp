/*
 * Builds, switches and tears down the object trees of scenes. Load calls only queue requests;
 * ProcessLoads later reads each one through the installed SceneSource and hands the data to
 * Activate, which builds the new scene aside, unloads the old one and then turns the new one live.
 * The manager holds one active, one persistent and one template scene, and lookups search the
 * first two in that order. Objects are owned through the roots_ and children_ lists, while the tag
 * index and the results of searches hold plain pointers that own nothing.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/lifecycle.h"
#include "platform/core/log.h"

namespace sb {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

// With closing_ set, Tag and Untag return at once, so nothing can touch the index again while the
// object trees are being freed.
Scene::~Scene() {
  // Free children before parents; hooks have run already (or never will, for templates).
  closing_ = true;
  tagged_.clear();
  roots_.clear();
}

// Does not look for an existing entry, so tagging the same object twice without an Untag between
// would list it twice.
void Scene::Tag(GameObject& object) {
  if (closing_ || object.tag_ == "Untagged") return;
  tagged_[object.tag_].push_back(&object);
}

// Finds the list through the object's current tag_, so it has to run before that tag is changed.
// An emptied list leaves the map, which is why Tagged gives null rather than an empty list.
void Scene::Untag(GameObject& object) {
  if (closing_) return;
  auto it = tagged_.find(object.tag_);
  if (it == tagged_.end()) return;
  std::vector<GameObject*>& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), &object), list.end());
  if (list.empty()) tagged_.erase(it);
}

// The result points into the index itself, so a later Tag or Untag can change or remove the list
// behind it.
const std::vector<GameObject*>* Scene::Tagged(std::string_view tag) const {
  auto it = tagged_.find(tag);
  return it == tagged_.end() ? nullptr : &it->second;
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), this));
  GameObject& ref = *object;
  // A parent from another scene is ignored and the object becomes a root here, so a tree never
  // spans two scenes.
  if (parent && parent->scene_ == this) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return ref;
}

// Returns a copy of the pointers, so callers can run hooks that add or move roots without
// upsetting their loop.
std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

GameObject* Scene::FindRoot(std::string_view name) const {
  for (const auto& r : roots_)
    if (r->name() == name) return r.get();
  return nullptr;
}

// For "/Root/Child/Grandchild" the slash is found at 4 once the first one is cut, so FindRoot gets
// "Root" and Transform::Find gets "Child/Grandchild". Only the first root of that name is
// searched, even if a later one has the child. A path without a leading slash gives null.
GameObject* Scene::FindByPath(std::string_view path) const {
  if (path.empty() || path.front() != '/') return nullptr;
  path.remove_prefix(1);
  const auto slash = path.find('/');
  GameObject* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  Transform* t = root->transform().Find(path.substr(slash + 1));
  return t ? &t->gameObject() : nullptr;
}

// Adding a name again replaces its builder.
void CodeSceneSource::Add(std::string name, Builder builder) {
  builders_[std::move(name)] = std::move(builder);
}

namespace {
// Carries just the name, since the builder itself runs in Build and there is nothing to read
// beforehand.
struct CodeSceneData final : SceneData {
  std::string name;
};
}  // namespace

std::unique_ptr<SceneData> CodeSceneSource::Read(const std::string& name, std::string& error) {
  if (!builders_.count(name)) {
    error = "no scene named '" + name + "'";
    return nullptr;
  }
  auto data = std::make_unique<CodeSceneData>();
  data->name = name;
  return data;
}

bool CodeSceneSource::Build(const SceneData& data, Scene& scene, std::string& error) {
  // The cast is unchecked, so data must come from this class's own Read.
  const auto& d = static_cast<const CodeSceneData&>(data);
  auto it = builders_.find(d.name);
  if (it == builders_.end()) {
    error = "no scene named '" + d.name + "'";
    return false;
  }
  it->second(scene);
  return true;
}

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      active_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      templates_(std::make_unique<Scene>("Templates", -1)) {
  // templates_ is left with live_ false, so objects placed there do not run their hooks.
  active_->live_ = true;
  persistent_->live_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::SetBuildList(std::vector<std::string> names) {
  buildList_ = std::move(names);
}

// If a name is listed twice, the first position wins.
int SceneManager::BuildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::Resolve(int buildIndex, std::string& name) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded: it is not in the build list");
    return false;
  }
  name = buildList_[buildIndex];
  return true;
}

void SceneManager::LoadScene(const std::string& name) {
  requests_.push_back({name, nullptr, nullptr});
}

void SceneManager::LoadScene(int buildIndex) {
  std::string name;
  if (Resolve(buildIndex, name)) LoadScene(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  requests_.push_back({name, op, nullptr});
  return op;
}

// A bad index still gives an operation, already failed and done, so a caller polling isDone() does
// not wait forever.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  std::string name;
  if (Resolve(buildIndex, name)) return LoadSceneAsync(name);
  auto op = std::make_shared<AsyncOperation>();
  op->failed_ = true;
  op->done_ = true;
  return op;
}

bool SceneManager::LoadSceneNow(const std::string& name, std::string* errorOut) {
  std::string error;
  std::unique_ptr<SceneData> data = source_ ? source_->Read(name, error) : nullptr;
  if (!source_) error = "no scene source is installed";
  // Activate uses source_ without a check; data is non-null only if a source exists, so the &&
  // guards that too.
  const bool ok = data && Activate(name, *data, error);
  if (!ok) {
    Log::Error("Scene '" + name + "' couldn't be loaded: " + error);
    if (errorOut) *errorOut = error;
  }
  return ok;
}

void SceneManager::ProcessLoads() {
  if (requests_.empty()) return;
  // Requests made while these run wait for the next frame.
  std::vector<Request> pending = std::move(requests_);
  // Leaves requests_ empty for certain after the move, as the loop below pushes background loads
  // back into it while walking pending.
  requests_.clear();
  const int frame = engine_.time().frameCount();
  for (Request& r : pending) {
    std::string error;
    // A request without data is on its first pass. An immediate one is read and activated in the
    // same pass; a background one read in frame 10 goes back in the queue with its data and skips
    // this block in frame 11.
    if (!r.data) {
      r.data = source_ ? source_->Read(r.name, error) : nullptr;
      if (!source_) error = "no scene source is installed";
      if (!r.data) {
        Log::Error("Scene '" + r.name + "' couldn't be loaded: " + error);
        // Failure sets done_ as well, so polling ends. Progress stays where it was: 0 after a
        // failed read, 0.9 after a failed build.
        if (r.op) r.op->failed_ = r.op->done_ = true;
        continue;
      }
      if (r.op) {
        r.op->progress_ = 0.9f;
        r.readFrame = frame;
        requests_.push_back(std::move(r));  // activated on a later frame
        continue;
      }
    }
    if (!Activate(r.name, *r.data, error)) {
      Log::Error("Scene '" + r.name + "' couldn't be loaded: " + error);
      if (r.op) r.op->failed_ = r.op->done_ = true;
      continue;
    }
    if (r.op) {
      r.op->progress_ = 1.0f;
      r.op->done_ = true;
    }
  }
}

// Building into a separate scene first means that a failed build leaves the current scene and the
// clock untouched.
bool SceneManager::Activate(const std::string& name, const SceneData& data, std::string& error) {
  auto scene = std::make_unique<Scene>(name, BuildIndexOf(name));
  if (!source_->Build(data, *scene, error)) return false;  // never live, so no hook ran

  // From the reset inside Unload until the new scene is assigned, active_ is null, so code placed
  // between the two must not use it.
  Unload(active_);
  // A scene starts from the normal clock: a slow motion or a pause of the scene just left
  // (whose timed step back to normal went with it) must not carry over.
  engine_.time().SetTimeScale(1.0f);
  engine_.time().SetFixedDeltaTime(Time::kDefaultFixedDeltaTime);
  active_ = std::move(scene);
  active_->live_ = true;
  // The roots are copied before the first hook runs, so roots that a hook creates are not visited
  // here.
  for (GameObject* root : active_->rootObjects()) {
    const Ref<GameObject> ref(root);
    if (ref.Alive() && root->activeSelf()) Lifecycle::Activated(*root);
  }
  // Systems hear of the scene only after its active roots have been activated. The size is read
  // again on each turn, so the loop copes with the list growing during a call.
  for (std::size_t i = 0; i < engine_.systems().size(); ++i)
    engine_.systems()[i]->SceneLoaded(engine_, *active_);
  return true;
}

// The order matters: systems are told while the objects are intact, then every root gets its
// destroy hooks, and only then is memory freed, so one object's hook can still reach another root.
void SceneManager::Unload(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  for (std::size_t i = 0; i < engine_.systems().size(); ++i)
    engine_.systems()[i]->SceneUnloading(engine_, *scene);
  for (GameObject* root : scene->rootObjects()) Lifecycle::Destroying(*root);
  scene.reset();
}

void SceneManager::UnloadAll() {
  Unload(active_);
  Unload(persistent_);
  Unload(templates_);
  // Cleared after the unloads so that loads requested by a destroy hook are dropped too. The fresh
  // empty scenes below keep the three pointers non-null for later calls.
  requests_.clear();
  active_ = std::make_unique<Scene>("Untitled", -1);
  active_->live_ = true;
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  persistent_->live_ = true;
  templates_ = std::make_unique<Scene>("Templates", -1);
}

// Moves the whole tree, because a child cannot change scene without its root. Ownership passes
// through a local while the object is in neither list, and the loop returns right after the erase,
// which made its iterator invalid.
void SceneManager::DontDestroyOnLoad(GameObject& object) {
  GameObject& root = object.transform().root().gameObject();
  if (root.scene_ == persistent_.get()) return;
  Scene* from = root.scene_;
  if (!from) return;
  for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it) {
    if (it->get() != &root) continue;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from->roots_.erase(it);
    owned->MoveToScene(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
    return;
  }
}

GameObject* SceneManager::FindByPath(std::string_view path) const {
  if (GameObject* o = active_->FindByPath(path)) return o;
  return persistent_->FindByPath(path);
}

std::vector<GameObject*> SceneManager::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (const Scene* scene : {active_.get(), persistent_.get()})
    if (const std::vector<GameObject*>* list = scene->Tagged(tag))
      for (GameObject* o : *list)
        if (o->activeInHierarchy()) found.push_back(o);
  return found;
}

void SceneManager::ForEachObject(bool includeInactive,
                                 const std::function<bool(GameObject&)>& visit) const {
  for (const Scene* scene : {active_.get(), persistent_.get()}) {
    for (GameObject* root : scene->rootObjects()) {
      // The const_cast only undoes the const of the visitor's signature; the pointers from
      // rootObjects() are not const. A false from visit ends the walk over both scenes.
      const bool more = root->VisitDepthFirst(
          includeInactive, [&](const GameObject& o) { return visit(const_cast<GameObject&>(o)); });
      if (!more) return;
    }
  }
}

}  // namespace sb
