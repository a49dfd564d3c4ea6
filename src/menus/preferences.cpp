/*
 * Keeps five integers in memory as a working copy of the preference store. Values flow from the
 * store to the record at Instance(), and from the record back to the store at a setter.
 */
#include "menus/preferences.h"

#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "vocabulary/pref_keys.h"

namespace sb {

Preferences* Preferences::_instance = nullptr;

Preferences::Preferences() {
  _level = 1;
  _rateUs = 1;
  Load();
}

Preferences& Preferences::Instance() {
  if (_instance == nullptr) {
    _instance = new Preferences();  // lives until the process ends
  } else {
    _instance->Load();
  }
  return *_instance;
}

void Preferences::ResetInstanceForTests() {
  delete _instance;
  _instance = nullptr;
}

void Preferences::Load() {
  const PreferenceStore& store = Services::prefs();
  _isRate = store.GetInt(pref_keys::kIsRate, 0);
  // A missing key gives 1 here and for the rate prompt field, 0 for the other three, so Reset ends
  // with these values.
  _level = store.GetInt(pref_keys::kLevel, 1);
  _coins = store.GetInt(pref_keys::kCoins, 0);
  _rateUs = store.GetInt(pref_keys::kRateUs, 1);
  _score = store.GetInt(pref_keys::kScore, 0);
}

void Preferences::Save() {
  PreferenceStore& store = Services::prefs();
  store.SetInt(pref_keys::kIsRate, _isRate);
  store.SetInt(pref_keys::kLevel, _level);
  store.SetInt(pref_keys::kCoins, _coins);
  store.SetInt(pref_keys::kRateUs, _rateUs);
  store.SetInt(pref_keys::kScore, _score);
  store.Save();
}

void Preferences::Reset() {
  PreferenceStore& store = Services::prefs();
  store.DeleteAll();
  store.Save();
  Load();
}

// Call it on a fresh Instance(), as the save writes the other four fields too. If the record holds
// 30 coins and the store has since gone to 50, this puts 30 back.
void Preferences::SetLevel(std::int32_t value) {
  _level = value;
  Save();
}

void Preferences::SetCoins(std::int32_t value) {
  _coins = value;
  Save();
}

void Preferences::SetRateUs(std::int32_t value) {
  _rateUs = value;
  Save();
}

void Preferences::SetIsRate(std::int32_t value) {
  _isRate = value;
  Save();
}

void Preferences::SetScore(std::int32_t value) {
  _score = value;
  Save();
}

}  // namespace sb
