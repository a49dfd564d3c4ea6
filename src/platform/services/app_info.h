#pragma once
// Facts about the running application that services need: its product name and identifier,
// the platform it behaves as (--platform), and the store page built from the identifier.
// The application fills them in and installs them (Services::Install); the engine has no
// name of its own for them, so an uninstalled AppInfo has empty texts.

#include <string>
#include <string_view>

namespace sb {

enum class RuntimePlatform { Desktop, Android };

struct AppInfo {
  std::string productName;
  std::string identifier;
  RuntimePlatform platform = RuntimePlatform::Desktop;
  // The store's details page; the identifier, percent-encoded, is appended.
  std::string storePageBase;
};

// The platform's name as feedback mails give it: "Linux" for the desktop build, "Android".
std::string_view PlatformName(RuntimePlatform platform);

}  // namespace sb
