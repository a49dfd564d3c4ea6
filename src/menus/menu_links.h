/*
 * Fixed web addresses for the link buttons, as compile-time constants.
 */
#pragma once
// The outbound addresses of the menu screens.

#include <string_view>

namespace sb::menu_links {

inline constexpr std::string_view kDeveloperPage =
    "https://store.shiftbot.example/apps/developer?id=Shiftbot+Studio";
inline constexpr std::string_view kStorePage =
    "https://store.shiftbot.example/apps/details?id=com.shiftbot.game";
// The address in kStorePage plus a reviews parameter; a new app id must be entered in both.
inline constexpr std::string_view kRatingPage =
    "https://store.shiftbot.example/apps/details?id=com.shiftbot.game&reviews=1";
inline constexpr std::string_view kPrivacyPolicy = "https://shiftbot.example/privacy";

}  // namespace sb::menu_links
