#pragma once
// A test's own saved state: an in-memory store installed for the test, and the game's cached
// preferences and ad state cleared as the test begins and again as it ends.
// Header only, so that the testing library needs none of the game's modules.

#include "menus/preferences.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "services/ads_utility.h"

namespace sb::testing {

class FreshPlayerState {
 public:
  FreshPlayerState() : previous_(Services::Install(&store)) {
    Preferences::ResetInstanceForTests();
    AdsUtility::ResetStateForTests();
  }
  ~FreshPlayerState() {
    AdsUtility::ResetStateForTests();
    Preferences::ResetInstanceForTests();
    Services::Install(previous_);
  }
  FreshPlayerState(const FreshPlayerState&) = delete;
  FreshPlayerState& operator=(const FreshPlayerState&) = delete;

  MemoryPreferenceStore store;

 private:
  PreferenceStore* previous_;
};

}  // namespace sb::testing
