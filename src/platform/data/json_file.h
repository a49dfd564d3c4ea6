#pragma once
// Reading designer files: whole files as text, JSON with the parser's line and column, and
// names shown in messages.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sb {

// False when path is not a readable regular file.
bool ReadTextFile(const std::filesystem::path& path, std::string& text);
// Parses text; on failure error is "FILE: /: invalid JSON at line L, column C: reason".
bool ParseJson(const std::string& file, std::string_view text, nlohmann::json& doc,
               std::string& error);
// The quick reader ParseJson tries first: several times faster than nlohmann's parser, it
// declines (false) whatever it does not handle (unicode escapes, very deep nesting, numbers out of
// range, any error), and then ParseJson hands the text to nlohmann. What it accepts it reads
// exactly as nlohmann would (the fuzz target checks this).
bool QuickParseJson(std::string_view text, nlohmann::json& doc);
// The name messages give the assets directory: its own name ("assets"), so that files show as
// "assets/scenes/X.json", relative to the directory that holds it.
std::string DisplayRoot(const std::filesystem::path& assetsRoot);
// Text quoted for a message, control characters shown as '?' so that a message stays one line.
std::string Shown(std::string_view text);

}  // namespace sb
