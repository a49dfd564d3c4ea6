/*
 * Turns build.json into scene names by position, collecting problems as text instead of throwing
 * them for bad content. A fault in the document's shape ends the read with no scenes, while a
 * fault in one entry is noted and the loop goes on, so one run reports every bad entry. Callers
 * must look at errors, since scenes may be filled even when there are some.
 */
#include "platform/data/build_list.h"

#include <algorithm>

#include "platform/data/field_codecs.h"
#include "platform/data/json_file.h"
#include "platform/data/scene_loader.h"

namespace sb {

BuildList ReadBuildList(const std::filesystem::path& assetsRoot) {
  BuildList list;
  const std::string file = DisplayRoot(assetsRoot) + "/build.json";
  auto fail = [&](const std::string& path, const std::string& message) {
    list.errors.push_back(file + ": " + path + ": " + message);
  };
  std::string text;
  if (!ReadTextFile(assetsRoot / "build.json", text)) {
    fail("/", "no such file");
    return list;
  }
  Json doc;
  std::string error;
  // ParseJson is given the file name for its message, so the error is stored as it comes, without
  // the prefix that fail adds.
  if (!ParseJson(file, text, doc, error)) {
    list.errors.push_back(error);
    return list;
  }
  if (!doc.is_object()) {
    fail("/", "expected {\"scenes\": [NAME, ...]}, found " + JsonTypeName(doc));
    return list;
  }
  // Unknown keys are reported but don't stop the read, so the scenes are still checked.
  for (const auto& [key, value] : doc.items())
    if (key != "scenes") fail("/", "unknown key " + Shown(key) + " (the build list has scenes)");
  const auto scenes = doc.find("scenes");
  if (scenes == doc.end()) {
    fail("/", "missing key \"scenes\"");
    return list;
  }
  if (!scenes->is_array()) {
    fail("/scenes", "expected an array of scene names, found " + JsonTypeName(*scenes));
    return list;
  }
  if (scenes->empty()) {
    fail("/scenes", "no scenes listed (the game starts in the first one)");
    return list;
  }
  for (std::size_t i = 0; i < scenes->size(); ++i) {
    const Json& entry = (*scenes)[i];
    const std::string path = "/scenes/" + std::to_string(i);
    // Stays empty unless the entry passes the three checks below.
    std::string name;
    if (!entry.is_string()) {
      fail(path, "expected a scene name, found " + JsonTypeName(entry));
    } else if (!IsValidSceneName(entry.get<std::string>())) {
      fail(path, "invalid scene name " + Shown(entry.get<std::string>()) +
                     " (letters, digits, _ and - only)");
    } else if (std::find(list.scenes.begin(), list.scenes.end(), entry.get<std::string>()) !=
               list.scenes.end()) {
      fail(path, "scene " + entry.get<std::string>() + " is listed twice");
    } else {
      name = entry.get<std::string>();
      // With an error code, a failed file lookup counts as a missing file instead of throwing.
      std::error_code ec;
      if (!std::filesystem::is_regular_file(assetsRoot / "scenes" / (name + ".json"), ec))
        fail(path, "no scene file " + DisplayRoot(assetsRoot) + "/scenes/" + name + ".json");
    }
    // Pushed for bad entries too, so that later scenes keep their index: ["A", 7, "A", "B"] gives
    // "A", "", "", "B". A name whose file is missing is kept, so a repeat of it is still caught as
    // a duplicate.
    list.scenes.push_back(name);
  }
  return list;
}

}  // namespace sb
