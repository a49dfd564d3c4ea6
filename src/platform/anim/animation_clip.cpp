/*
 * Turns clip documents into AnimationClip assets and does the time arithmetic for playing them.
 * The asset kind registered at the end calls LoadAnimationClip, which hands the file's text to
 * ParseAnimationClip; from there ClipReader checks the whole document before it builds anything.
 * The first problem fills the caller's error string, and a false or null result carries it
 * straight back up. During playback, WrapClipTime folds the play head into the clip and
 * ClipTrack::Sample gives a track's value at that time.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/clip_playback.h"
#include "platform/data/json_file.h"

namespace sb {

const std::vector<std::pair<std::string_view, WrapMode>>& EnumNames<WrapMode>::Values() {
  static const std::vector<std::pair<std::string_view, WrapMode>> values{
      {"Once", WrapMode::Once},
      {"Loop", WrapMode::Loop},
      {"PingPong", WrapMode::PingPong},
      {"ClampForever", WrapMode::ClampForever}};
  return values;
}

// Finds the two keys around the time by binary search, which needs the keys sorted. With keys at
// 0, 1 and 3 and time 2, a is the key at 1, b the key at 3 and u is 0.5.
Vec3 ClipTrack::Sample(float time) const {
  if (keys.empty()) return Vec3(0.0f);
  // With the next test, this leaves only times strictly between the first and last key, so the
  // search below finds neither the beginning nor the end and next - 1 exists.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const ClipKey& k) { return t < k.time; });
  const ClipKey& b = *next;
  const ClipKey& a = *(next - 1);
  // At exactly a key's time the search returns the key after it, so a step track changes to the
  // new value on that key's time, not later.
  if (step) return a.value;
  // The divisor is above 0, since b lies after the time and a at or before it.
  const float u = (time - a.time) / (b.time - a.time);
  return a.value + (b.value - a.value) * u;
}

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrapMode)
    : Asset(std::move(name)), length_(length), wrapMode_(wrapMode) {}

// The view points into the asset's own name, so it must not outlive the clip. A name without a
// slash is returned whole.
std::string_view AnimationClip::stateName() const {
  const std::string& full = name();
  const std::size_t slash = full.rfind('/');
  return slash == std::string::npos ? std::string_view(full)
                                    : std::string_view(full).substr(slash + 1);
}

void AnimationClip::AddEvent(ClipEvent event) {
  // The search passes events with an equal time, so those keep the order they were added in.
  // Because of this sorting a document may list its events in any order.
  const auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                                   [](float t, const ClipEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
}

float WrapClipTime(const AnimationClip& clip, double t) {
  const double length = clip.length();
  // The reader refuses such a length, but a clip built in code can have one, and fmod by 0 would
  // give NaN.
  if (length <= 0.0) return 0.0f;
  t = std::max(0.0, t);
  switch (clip.wrapMode()) {
    case WrapMode::Loop:
      // With length 2, time 5 becomes 1, and time 2 is already 0 again, so the end itself is never
      // returned.
      return static_cast<float>(std::fmod(t, length));
    case WrapMode::PingPong: {
      // A round trip takes twice the length. With length 2, time 3 is on the way back and gives 4
      // - 3 = 1; time 4 starts again at 0.
      const double m = std::fmod(t, 2.0 * length);
      return static_cast<float>(m <= length ? m : 2.0 * length - m);
    }
    // Once and ClampForever both stay at the end; the difference between them is made in
    // Animation::Advance.
    default:
      return static_cast<float>(std::min(t, length));
  }
}

bool IsChildPath(std::string_view path) {
  // Tested first because front and back need at least one character.
  if (path.empty()) return true;
  // Each of these would leave an empty name between separators: "Arm/Hand" passes, while "/Arm",
  // "Arm/" and "Arm//Hand" don't.
  if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos)
    return false;
  return std::none_of(path.begin(), path.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

namespace {

// Reads one clip document, stopping at the first problem.
class ClipReader {
 public:
  // Keeps a reference to the caller's string, which must outlive the reader. It is written only on
  // failure.
  explicit ClipReader(std::string& error) : error_(error) {}

  std::unique_ptr<AnimationClip> Read(std::string name, const Json& doc) {
    if (!doc.is_object()) return Fail("/", "expected an object, found " + JsonTypeName(doc));
    // Unknown fields are errors, so a misspelt "wrapmode" is reported instead of quietly leaving
    // the clip on Once.
    for (const auto& [key, value] : doc.items())
      if (key != "length" && key != "wrapMode" && key != "tracks" && key != "events")
        return Fail("/" + key, "unknown field (length, wrapMode, tracks and events are known)");
    WrapMode wrap = WrapMode::Once;
    if (doc.contains("wrapMode") && !ReadWrapMode(doc["wrapMode"], wrap)) return nullptr;
    std::vector<ClipTrack> tracks;
    if (doc.contains("tracks") && !ReadTracks(doc["tracks"], tracks)) return nullptr;
    std::vector<ClipEvent> events;
    if (doc.contains("events") && !ReadEvents(doc["events"], events)) return nullptr;

    float length = 0.0f;
    if (doc.contains("length")) {
      if (!ReadTime(doc["length"], "/length", length)) return nullptr;
      // ReadTime accepts 0, which is fine for a key or an event but not for a length.
      if (length <= 0.0f) return Fail("/length", "must be above 0");
    } else {
      // Without a given length the latest key or event sets it: keys up to 1.5 and an event at 2
      // give 2. The last key is the latest of its track, and ReadKeys guarantees there is one.
      // Events are still in document order here, so each is looked at.
      for (const ClipTrack& t : tracks) length = std::max(length, t.keys.back().time);
      for (const ClipEvent& e : events) length = std::max(length, e.time);
      if (length <= 0.0f)
        return Fail("/", "no length: give \"length\" or keys or events after time 0");
    }
    // Runs before AddEvent sorts the events, so the index in an error matches the place in the
    // document.
    if (!WithinLength(tracks, events, length)) return nullptr;

    auto clip = std::make_unique<AnimationClip>(std::move(name), length, wrap);
    for (ClipTrack& t : tracks) clip->AddTrack(std::move(t));
    for (ClipEvent& e : events) clip->AddEvent(std::move(e));
    return clip;
  }

 private:
  // Returns null so that Read can report and leave in one statement; the bool readers call it and
  // return false themselves.
  std::nullptr_t Fail(const std::string& where, const std::string& message) {
    error_ = where + ": " + message;
    return nullptr;
  }

  bool ReadTime(const Json& j, const std::string& where, float& out) {
    // The finite test comes before the narrowing to float.
    if (!j.is_number() || !std::isfinite(j.get<double>())) {
      Fail(where, "expected a number, found " + JsonTypeName(j));
      return false;
    }
    out = j.get<float>();
    if (out < 0.0f) {
      Fail(where, "must not be negative");
      return false;
    }
    return true;
  }

  bool ReadText(const Json& j, const std::string& where, std::string& out) {
    if (!j.is_string()) {
      Fail(where, "expected text, found " + JsonTypeName(j));
      return false;
    }
    out = j.get<std::string>();
    return true;
  }

  bool ReadWrapMode(const Json& j, WrapMode& out) {
    // Names must match exactly, including case. The message below spells out the modes by hand, so
    // a new one in Values has to be added there too.
    for (const auto& [name, value] : EnumNames<WrapMode>::Values())
      if (j.is_string() && j.get<std::string>() == name) {
        out = value;
        return true;
      }
    Fail("/wrapMode", "expected one of Once, Loop, PingPong, ClampForever, found " +
                          (j.is_string() ? Shown(j.get<std::string>()) : JsonTypeName(j)));
    return false;
  }

  bool ReadTracks(const Json& j, std::vector<ClipTrack>& tracks) {
    if (!j.is_array()) {
      Fail("/tracks", "expected an array, found " + JsonTypeName(j));
      return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string where = "/tracks/" + std::to_string(i);
      ClipTrack track;
      if (!ReadTrack(j[i], where, track)) return false;
      // Two tracks for the same path and property would write the same value, and the later would
      // win. "Cam" may still have one track for position and another for scale.
      for (const ClipTrack& other : tracks)
        if (other.path == track.path && other.property == track.property) {
          // Reading the property as text can't fail here, because ReadTrack has already accepted
          // it.
          Fail(where, "a second " + j[i]["property"].get<std::string>() + " track for " +
                          Shown(track.path));
          return false;
        }
      tracks.push_back(std::move(track));
    }
    return true;
  }

  bool ReadTrack(const Json& j, const std::string& where, ClipTrack& track) {
    if (!j.is_object()) {
      Fail(where, "expected an object, found " + JsonTypeName(j));
      return false;
    }
    for (const auto& [key, value] : j.items())
      if (key != "path" && key != "property" && key != "interpolation" && key != "keys") {
        Fail(where + "/" + key, "unknown field (path, property, interpolation and keys are known)");
        return false;
      }
    // Without a path the track keeps "", the animated object itself. Property and keys have no
    // default and are required.
    if (j.contains("path")) {
      if (!ReadText(j["path"], where + "/path", track.path)) return false;
      if (!IsChildPath(track.path)) {
        Fail(where + "/path",
             Shown(track.path) + " is not a child path (names separated by /, no leading /)");
        return false;
      }
    }
    if (!j.contains("property")) {
      Fail(where, "no property (localPosition, localEulerAngles or localScale)");
      return false;
    }
    if (!ReadProperty(j["property"], where + "/property", track.property)) return false;
    if (j.contains("interpolation")) {
      const Json& mode = j["interpolation"];
      // A value that isn't text equals neither name, so it ends in the error branch without a type
      // test of its own. Leaving the field out means Linear.
      if (mode == "Step")
        track.step = true;
      else if (mode != "Linear") {
        Fail(where + "/interpolation",
             "expected Linear or Step, found " +
                 (mode.is_string() ? Shown(mode.get<std::string>()) : JsonTypeName(mode)));
        return false;
      }
    }
    if (!j.contains("keys")) {
      Fail(where, "no keys");
      return false;
    }
    return ReadKeys(j["keys"], where + "/keys", track.keys);
  }

  bool ReadProperty(const Json& j, const std::string& where, ClipProperty& out) {
    static const std::pair<std::string_view, ClipProperty> kNames[] = {
        {"localPosition", ClipProperty::LocalPosition},
        {"localEulerAngles", ClipProperty::LocalEulerAngles},
        {"localScale", ClipProperty::LocalScale}};
    for (const auto& [name, value] : kNames)
      if (j.is_string() && j.get<std::string>() == name) {
        out = value;
        return true;
      }
    Fail(where, "expected localPosition, localEulerAngles or localScale, found " +
                    (j.is_string() ? Shown(j.get<std::string>()) : JsonTypeName(j)));
    return false;
  }

  bool ReadKeys(const Json& j, const std::string& where, std::vector<ClipKey>& keys) {
    if (!j.is_array() || j.empty()) {
      Fail(where, "expected an array of at least one key, found " +
                      (j.is_array() ? std::string("an empty array") : JsonTypeName(j)));
      return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string at = where + "/" + std::to_string(i);
      const Json& k = j[i];
      // With both names present, a size of 2 also rules out extra fields.
      if (!k.is_object() || !k.contains("time") || !k.contains("value") || k.size() != 2) {
        Fail(at, "expected {\"time\": SECONDS, \"value\": [x, y, z]}");
        return false;
      }
      ClipKey key;
      if (!ReadTime(k["time"], at + "/time", key.time)) return false;
      // Equal times are refused as well: 0, 0.5, 0.5 fails at the third key. Sample's search and
      // the length taken from the last key both rely on this order.
      if (!keys.empty() && key.time <= keys.back().time) {
        Fail(at + "/time", "keys must be in increasing time order (" + FormatNumber(key.time) +
                               " follows " + FormatNumber(keys.back().time) + ")");
        return false;
      }
      if (!ReadVector(k["value"], at + "/value", key.value)) return false;
      keys.push_back(key);
    }
    return true;
  }

  bool ReadVector(const Json& j, const std::string& where, Vec3& out) {
    if (!j.is_array() || j.size() != 3) {
      Fail(where, "expected an array of 3 numbers, found " + JsonTypeName(j));
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) {
        Fail(where + "/" + std::to_string(i), "expected a number, found " + JsonTypeName(j[i]));
        return false;
      }
      out[i] = j[i].get<float>();
    }
    return true;
  }

  bool ReadEvents(const Json& j, std::vector<ClipEvent>& events) {
    if (!j.is_array()) {
      Fail("/events", "expected an array, found " + JsonTypeName(j));
      return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
      ClipEvent event;
      if (!ReadEvent(j[i], "/events/" + std::to_string(i), event)) return false;
      events.push_back(std::move(event));
    }
    return true;
  }

  bool ReadEvent(const Json& j, const std::string& where, ClipEvent& event) {
    if (!j.is_object()) {
      Fail(where, "expected an object, found " + JsonTypeName(j));
      return false;
    }
    for (const auto& [key, value] : j.items())
      if (key != "time" && key != "method" && key != "arg" && key != "component") {
        Fail(where + "/" + key, "unknown field (time, method, arg and component are known)");
        return false;
      }
    if (!j.contains("time") || !j.contains("method")) {
      Fail(where, "an event needs a time and a method");
      return false;
    }
    if (!ReadTime(j["time"], where + "/time", event.time)) return false;
    if (!ReadText(j["method"], where + "/method", event.method)) return false;
    if (event.method.empty()) {
      Fail(where + "/method", "empty method name");
      return false;
    }
    if (j.contains("arg") && !ReadArg(j["arg"], where + "/arg", event.arg)) return false;
    if (j.contains("component") && !ReadText(j["component"], where + "/component", event.component))
      return false;
    // Comes last because the check needs the method, the argument and the component together. An
    // empty component counts as none given.
    return CheckReceiver(where, event);
  }

  // The kind chosen here decides which handler overload fits: 1 becomes an int, 1.5 a float. A
  // whole number beyond 32 bits, such as 3000000000, isn't turned into a float but reported as an
  // error.
  bool ReadArg(const Json& a, const std::string& where, HandlerArg& arg) {
    if (a.is_boolean())
      arg = a.get<bool>();
    else if (a.is_number_integer() && a.get<int64_t>() >= INT32_MIN &&
             a.get<int64_t>() <= INT32_MAX)
      arg = static_cast<int>(a.get<int64_t>());
    else if (a.is_number_float() && std::isfinite(a.get<double>()))
      arg = a.get<float>();
    else if (a.is_string())
      arg = a.get<std::string>();
    else {
      Fail(where, "expected a number, true/false or text, found " + JsonTypeName(a));
      return false;
    }
    return true;
  }

  // A method that no registered type offers for this argument can never be called.
  bool CheckReceiver(const std::string& where, const ClipEvent& event) {
    const ArgKind kind = ArgKindOf(event.arg);
    if (!event.component.empty()) {
      // Component types must be registered before clips are parsed, or their events are refused as
      // unknown.
      const TypeInfo* type = ComponentRegistry::Get().Find(event.component);
      if (!type) {
        Fail(where + "/component", "unknown component type " + Shown(event.component));
        return false;
      }
      if (!type->FindHandler(event.method, kind)) {
        Fail(where + "/method",
             type->HasHandler(event.method)
                 ? event.component + "." + event.method + " takes another argument"
                 : "unknown handler " + event.component + "." + event.method);
        return false;
      }
      return true;
    }
    // One matching type anywhere is enough. Whether the animated object really carries such a
    // component shows only in play, where Animation::NoReceiver warns.
    for (const TypeInfo* type : ComponentRegistry::Get().All())
      if (type->FindHandler(event.method, kind)) return true;
    Fail(where + "/method",
         "no component type has a handler " + Shown(event.method) + " for this argument");
    return false;
  }

  // A time equal to the length is allowed: with length 2, a key at 2 passes and one at 2.1 is
  // reported. A length worked out from the keys and events always passes.
  bool WithinLength(const std::vector<ClipTrack>& tracks, const std::vector<ClipEvent>& events,
                    float length) {
    const std::string past = " is past the clip's length " + FormatNumber(length);
    for (std::size_t i = 0; i < tracks.size(); ++i)
      for (std::size_t k = 0; k < tracks[i].keys.size(); ++k)
        if (tracks[i].keys[k].time > length) {
          Fail("/tracks/" + std::to_string(i) + "/keys/" + std::to_string(k) + "/time",
               FormatNumber(tracks[i].keys[k].time) + past);
          return false;
        }
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i].time > length) {
        Fail("/events/" + std::to_string(i) + "/time", FormatNumber(events[i].time) + past);
        return false;
      }
    return true;
  }

  std::string& error_;
};

}  // namespace

std::unique_ptr<AnimationClip> ParseAnimationClip(std::string name, std::string_view text,
                                                  std::string& error) {
  Json doc;
  // The error starts with the place ("/: invalid JSON ..."); the caller names the file.
  if (!ParseJsonText(text, doc, error)) return nullptr;
  return ClipReader(error).Read(std::move(name), doc);
}

std::unique_ptr<AnimationClip> LoadAnimationClip(const std::string& name, const std::string& path,
                                                 std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    // Uses the same "/: " start as a parse error, so the caller can put the file name in front of
    // either.
    error = "/: the file can't be read";
    return nullptr;
  }
  return ParseAnimationClip(name, text, error);
}

SB_REGISTER_ASSET_KIND(AnimationClip, "clips", ".json") {
  return LoadAnimationClip(name, path, error);
}

}  // namespace sb
