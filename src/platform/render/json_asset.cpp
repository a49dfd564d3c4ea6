#include "platform/render/json_asset.h"

#include <fstream>
#include <sstream>

#include "platform/data/json_file.h"

namespace sb {

bool ReadJsonObject(const std::string& path, Json& doc, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = "can't be opened";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The caller puts the file first; ParseJson's message starts with the place in it.
  if (!ParseJson("", text.str(), doc, error)) {
    if (error.rfind(": ", 0) == 0) error.erase(0, 2);
    return false;
  }
  if (!doc.is_object()) {
    error = "expected an object";
    return false;
  }
  return true;
}

}  // namespace sb
