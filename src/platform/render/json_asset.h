#pragma once
// Reading the small JSON files that describe render assets (materials, texture recipes).

#include <string>

#include "platform/data/registry.h"

namespace sb {

// The file's top-level object; false with a short message ("can't be opened", "not valid
// JSON: ...", "expected an object") that the loader prefixes with the file's name.
bool ReadJsonObject(const std::string& path, Json& doc, std::string& error);

}  // namespace sb
