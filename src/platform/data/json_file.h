#pragma once
// Reading designer files: whole files as text, JSON with the parser's line and column, and
// names shown in messages. Every JSON file of the game is parsed here, by ParseJsonText.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sb {

// False when path is not a readable regular file.
bool ReadTextFile(const std::filesystem::path& path, std::string& text);
// Parses text; on failure error is "FILE: /: invalid JSON at line L, column C: reason" (or
// "FILE: /PATH: key "K" appears twice").
bool ParseJson(const std::string& file, std::string_view text, nlohmann::json& doc,
               std::string& error);
// The same without the file's name, for callers that give it themselves: the error starts
// with the place in the file ("/: invalid JSON at line L, column C: reason").
bool ParseJsonText(std::string_view text, nlohmann::json& doc, std::string& error);
// A file that holds one object (a material, a texture recipe): false with a message that the
// caller puts the file's name before: "can't be opened", "/: invalid JSON ...", "expected an
// object".
bool ReadJsonObject(const std::filesystem::path& path, nlohmann::json& doc, std::string& error);
// The quick reader ParseJsonText tries first: several times faster than nlohmann's parser, it
// declines (false) whatever it does not handle (unicode escapes, very deep nesting, numbers out of
// range, any error), and then ParseJsonText hands the text to nlohmann. What it accepts it reads
// exactly as nlohmann would (the fuzz target checks this).
bool QuickParseJson(std::string_view text, nlohmann::json& doc);
// The name messages give the assets directory: its own name ("assets"), so that files show as
// "assets/scenes/X.json", relative to the directory that holds it.
std::string DisplayRoot(const std::filesystem::path& assetsRoot);
// Text quoted for a message, control characters shown as '?' so that a message stays one line.
std::string Shown(std::string_view text);

}  // namespace sb
