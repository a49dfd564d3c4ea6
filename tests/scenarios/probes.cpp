// Components that the scenario scenes use to make the game's reactions visible as log lines.

#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/input/input.h"
#include "platform/services/services.h"

namespace sb {

// Designer fields of the common kinds, and a handler for every argument kind; each handler
// logs "probe METHOD ARG" and keeps the value, so a dump shows it.
class ScriptProbe final : public ComponentOf<ScriptProbe> {
 public:
  // These values stand when a scene leaves a field out. The handlers below can change the first
  // four; offset and target have no handler and come from the scene's fields.
  int count = 0;
  float speed = 1.0f;
  bool armed = false;
  std::string label;
  Vec3 offset{0.0f};
  Ref<GameObject> target;

  // The full path tells probes on different objects apart in the log.
  void Start() override { Log::Info("probe start " + gameObject().Path()); }
  void Ping() { Log::Info("probe Ping"); }
  void SetCount(int n) {
    count = n;
    Log::Info("probe SetCount " + std::to_string(n));
  }
  void SetSpeed(float s) {
    speed = s;
    Log::Info("probe SetSpeed " + FormatNumber(s));
  }
  void SetArmed(bool b) {
    armed = b;
    Log::Info(std::string("probe SetArmed ") + (b ? "true" : "false"));
  }
  void SetLabel(const std::string& text) {
    label = text;
    Log::Info("probe SetLabel " + text);
  }
  // Warn and Fail log the text as given, without the "probe" prefix, so a script can produce any
  // warning or error line it needs.
  void Warn(const std::string& text) { Log::Warning(text); }
  void Fail(const std::string& text) { Log::Error(text); }
  // This and the handlers that forward to the engine or a service write no probe line of their
  // own; what shows up in the output comes from the code they call.
  void LoadScene(const std::string& scene) { Engine::Current().scenes().LoadScene(scene); }
  void SetTimeScale(float scale) { Engine::Current().time().SetTimeScale(scale); }
  // The services, as game code reaches them.
  void InitAds(bool consent) { Services::ads().Initialize(consent); }
  void ShowInterstitial(int placement) { Services::ads().ShowInterstitial(placement); }
  void LoadRewardedVideo(int placement) { Services::ads().LoadRewardedVideo(placement); }
  void ShowRewardedVideo(int placement) { Services::ads().ShowRewardedVideo(placement); }
  void StartAnalytics() {
    // The check has to be started before it can be waited for, and the handler returns only after
    // the wait.
    Services::analytics().BeginDependencyCheck();
    Services::analytics().WaitForDependencyCheck();  // so the run's lines come in one order
  }
  void DesignEvent(const std::string& name) { Services::analytics().DesignEvent(name); }
  void OpenUrl(const std::string& address) { Services::urls().Open(address); }
  void LogClock() {
    // The UTC time and the offset are read from the same clock and formatted together, so the line
    // reflects both.
    const Clock& clock = Services::clock();
    Log::Info("clock " + FormatIsoDateTime({clock.NowUtc(), clock.UtcOffset()}));
  }
  void LogDevice() {
    Log::Info("device memory " + std::to_string(Services::device().systemMemorySize()) +
              " platform " + std::string(PlatformName(Services::app().platform)));
  }
};
// The strings are the names by which scenes and scripts reach the members, so renaming one breaks
// the files that use it. A new field or handler can't be reached by name until it is added here.
// Each handler takes either no argument or one bool, int, float or string.
SB_REGISTER(ScriptProbe) {
  t.Field("count", &ScriptProbe::count)
      .Field("speed", &ScriptProbe::speed)
      .Field("armed", &ScriptProbe::armed)
      .Field("label", &ScriptProbe::label)
      .Field("offset", &ScriptProbe::offset)
      .Field("target", &ScriptProbe::target)
      .Handler("Ping", &ScriptProbe::Ping)
      .Handler("SetCount", &ScriptProbe::SetCount)
      .Handler("SetSpeed", &ScriptProbe::SetSpeed)
      .Handler("SetArmed", &ScriptProbe::SetArmed)
      .Handler("SetLabel", &ScriptProbe::SetLabel)
      .Handler("Warn", &ScriptProbe::Warn)
      .Handler("Fail", &ScriptProbe::Fail)
      .Handler("LoadScene", &ScriptProbe::LoadScene)
      .Handler("SetTimeScale", &ScriptProbe::SetTimeScale)
      .Handler("InitAds", &ScriptProbe::InitAds)
      .Handler("ShowInterstitial", &ScriptProbe::ShowInterstitial)
      .Handler("LoadRewardedVideo", &ScriptProbe::LoadRewardedVideo)
      .Handler("ShowRewardedVideo", &ScriptProbe::ShowRewardedVideo)
      .Handler("StartAnalytics", &ScriptProbe::StartAnalytics)
      .Handler("DesignEvent", &ScriptProbe::DesignEvent)
      .Handler("OpenUrl", &ScriptProbe::OpenUrl)
      .Handler("LogDevice", &ScriptProbe::LogDevice)
      .Handler("LogClock", &ScriptProbe::LogClock);
}

// Logs what game code sees of the input, in the frame it sees it:
//   "input key NAME down|up", "input button NAME down|up", "input axis NAME VALUE",
//   "input pointer X,Y"
class InputProbe final : public ComponentOf<InputProbe> {
 public:
  // Scenes can replace both lists, since they are registered as fields. The names are passed to
  // Input as they stand.
  std::vector<std::string> buttons = {"Fire1", "Fire2", "Jump"};
  std::vector<std::string> axes = {"Horizontal", "Vertical"};

  // Within a frame the lines come in a fixed order: keys, buttons, axes, pointer, and down before
  // up for the same key. Expected files that list lines in order depend on it.
  void Update() override {
    // Visits each key by its number, which relies on the Key values running from 0 to kKeyCount -
    // 1.
    for (int k = 0; k < kKeyCount; ++k) {
      const Key key = static_cast<Key>(k);
      if (Input::GetKeyDown(key)) Log::Info("input key " + std::string(KeyName(key)) + " down");
      if (Input::GetKeyUp(key)) Log::Info("input key " + std::string(KeyName(key)) + " up");
    }
    for (const std::string& b : buttons) {
      if (Input::GetButtonDown(b)) Log::Info("input button " + b + " down");
      if (Input::GetButtonUp(b)) Log::Info("input button " + b + " up");
    }
    // New entries start at 0, so an axis at rest logs nothing in its first frame. Resizing each
    // frame keeps the indexes below valid even if the axes list changes length.
    axisValues_.resize(axes.size(), 0.0f);
    for (std::size_t i = 0; i < axes.size(); ++i) {
      const float v = Input::GetAxis(axes[i]);
      // The comparison is exact and against the previous frame, so an axis that moves 0, 0.5, 1, 1
      // gives two lines, for 0.5 and for 1.
      if (v != axisValues_[i]) Log::Info("input axis " + axes[i] + " " + FormatNumber(v));
      axisValues_[i] = v;
    }
    // The remembered position starts at 0,0, so a pointer that is still there logs nothing.
    const Vec2 p = Input::mousePosition();
    if (p != pointer_) Log::Info("input pointer " + FormatVector(&p[0], 2));
    pointer_ = p;
  }

 private:
  // Last frame's value for the axis at the same index in axes.
  std::vector<float> axisValues_;
  Vec2 pointer_{0.0f};
};
// Only the two name lists are open to scenes; the remembered axis values and pointer position stay
// private to the run.
SB_REGISTER(InputProbe) {
  t.Field("buttons", &InputProbe::buttons).Field("axes", &InputProbe::axes);
}

}  // namespace sb
