/*
 * Handles the buttons that choose between two game modes. The scene reaches both handlers through
 * the names registered here; each stores the mode, then swaps the screens, then asks for an ad.
 * GameConstant::SelectedMod carries the choice on to other code.
 */
#include "menus/mode_selection.h"

#include "menus/selection_common.h"
#include "platform/data/field_codecs.h"
#include "services/ads_utility.h"
#include "vocabulary/design_event.h"
#include "vocabulary/game_constant.h"

namespace sb {

namespace {
constexpr int kModeInterstitialPlacement = 1;
}

SB_REGISTER(ModeSelection) {
  t.Field("TransportScreen", &ModeSelection::TransportScreen, "the transport level list")
      .Field("ShootingScreen", &ModeSelection::ShootingScreen, "the shooting level list")
      .Field("modeSlectionScreen", &ModeSelection::modeSlectionScreen, "the mode choice screen")
      .Handler("TransportMode", &ModeSelection::TransportMode)
      .Handler("ShootingMode", &ModeSelection::ShootingMode);
}

void ModeSelection::OnEnable() {
  ShowScreenBanner();
}

void ModeSelection::TransportMode() {
  DesignEvent("User_ModSelected_Transport");
  // Stored before the level screen is activated, so code that runs on activation already finds the
  // new mode.
  GameConstant::SelectedMod = GameConstant::TransportMod;
  // SetActiveIfSet passes over a screen left unset in the scene.
  SetActiveIfSet(TransportScreen, true);
  SetActiveIfSet(modeSlectionScreen, false);
  AdsUtility::showAd(kModeInterstitialPlacement);
}

void ModeSelection::ShootingMode() {
  DesignEvent("User_ModSelected_Shooting");
  GameConstant::SelectedMod = GameConstant::ShootingMod;
  SetActiveIfSet(ShootingScreen, true);
  SetActiveIfSet(modeSlectionScreen, false);
  AdsUtility::showAd(kModeInterstitialPlacement);
}

}  // namespace sb
