/*
 * Copies the identity constants into an AppInfo, whose other fields keep their defaults.
 */
#include "vocabulary/identity.h"

#include <string>

namespace sb {

AppInfo GameAppInfo() {
  AppInfo info;
  info.productName = std::string(identity::kProductName);
  info.identifier = std::string(identity::kIdentifier);
  info.storePageBase = std::string(identity::kStorePageBase);
  return info;
}

}  // namespace sb
