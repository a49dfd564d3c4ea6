#pragma once
// An engine with tweens and the silent audio backend, and helpers for the motion components:
// objects are built inactive, configured, then activated, as a scene load would.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/asset.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/rect_transform.h"
#include "testing/engine_fixture.h"
#include "ui/whoosh.h"

namespace sb::testing {

class UiMotionTest : public EngineTest {
 protected:
  UiMotionTest()
      : tweens(engine.AddSystem<TweenEngine>()), audio(engine.AddSystem<AudioSystem>()) {}
  ~UiMotionTest() override {
    SetWhooshLookup(WhooshOwner::MainMenu, {});
    SetWhooshLookup(WhooshOwner::Gameplay, {});
    for (const Ref<AudioClip>& clip : clips_)
      if (AudioClip* c = clip.Get()) Assets::Remove(*c);
  }

  // An inactive object, so that fields can be set before its components wake.
  GameObject& Inactive(const std::string& name, bool withRect = false) {
    GameObject& o = Create(name);
    o.SetActive(false);
    if (withRect) o.AddComponent<RectTransform>();
    return o;
  }

  AudioClip& MakeClip(const std::string& name, float length = 0.3f) {
    auto& clip = static_cast<AudioClip&>(Assets::Add(std::make_unique<AudioClip>(name, length)));
    clips_.emplace_back(&clip);
    return clip;
  }

  // Every voice the silent backend started, by clip name.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const AudioPlay& p : audio.silent()->played()) names.push_back(p.clipName);
    return names;
  }
  const std::deque<AudioPlay>& plays() { return audio.silent()->played(); }

  double now() const { return engine.time().unscaledTimeAsDouble(); }

  TweenEngine& tweens;
  AudioSystem& audio;

 private:
  std::vector<Ref<AudioClip>> clips_;
};

}  // namespace sb::testing
