/*
 * Reads a whole file and parses it, turning a parse exception into a message; when the top level
 * isn't an object, doc has already been overwritten despite the false result.
 */
#include "platform/render/json_asset.h"

#include <fstream>
#include <sstream>

namespace sb {

bool ReadJsonObject(const std::string& path, Json& doc, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = "can't be opened";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    doc = Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!doc.is_object()) {
    error = "expected an object";
    return false;
  }
  return true;
}

}  // namespace sb
