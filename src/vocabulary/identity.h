#pragma once
// Who the game is to the system and the stores: its name, its application id, its store page
// and its window's class. The engine knows none of them; the program hands them over at start
// (Services::Install of GameAppInfo(), the window's definition).

#include <string_view>

#include "platform/services/app_info.h"

namespace sb::identity {

inline constexpr std::string_view kProductName = "Shiftbot";
inline constexpr std::string_view kIdentifier = "com.shiftbot.game";
// The store's details page; the identifier, percent-encoded, is appended.
inline constexpr std::string_view kStorePageBase =
    "https://store.shiftbot.example/apps/details?id=";
// The window's title, and its class (X11 WM_CLASS, Wayland app id): what the desktop matches
// to our desktop entry.
inline constexpr std::string_view kWindowTitle = "Shiftbot";
inline constexpr std::string_view kWindowClass = "shiftbot";

}  // namespace sb::identity

namespace sb {

// The application's facts with the game's identity, on the desktop platform.
AppInfo GameAppInfo();

}  // namespace sb
