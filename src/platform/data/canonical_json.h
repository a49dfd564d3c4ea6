#pragma once
// The one way designer files are written: `shiftbot --format` and every generator use it, so that
// a file a designer edits, a file a tool writes and a file in review all look the same.
//
//   keys in a stable order     an object's name, prefab, active, tag, layer, transform, rect,
//                              overrides, components, children; a component's type, index,
//                              enabled, then its fields as the component registers them; a clip's
//                              length, wrapMode, tracks, events; any other key after these, by
//                              name
//   defaults left out          what a file may omit with no change to what it loads: an object's
//                              active true, tag "Untagged", layer 0, a zero position or euler, a
//                              scale of 1, a component's enabled true and each field equal to the
//                              component's own default (from the registry), empty components
//                              and children; a clip's wrapMode Once and interpolation Linear.
//                              Nothing is left out of an instance's or a variant's transform or
//                              overrides: there a value replaces the prefab's
//   two spaces of indent       a value that fits in 100 columns stays on one line, unless it
//                              holds a list of objects (children, components, keys: one a line);
//                              long lists of numbers fill their lines; an instance without
//                              overrides keeps to one line; a clip's track opens with
//                              its path and property on one line, its keys follow one a line;
//                              the generated schema has lines of up to 160 columns
// Numbers keep their value exactly as written (1.6 stays 1.6, 2.0 stays 2.0), text stays UTF-8.
// A file loaded, written canonically and loaded again gives exactly the same objects.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace sb {

enum class DataFileKind { Scene, Prefab, Clip, Schema, Other };

// What a parsed document is, by its keys: a JSON Schema has "$schema"; a scene "objects"; a clip
// "tracks", "length",
// "wrapMode" or "events"; a prefab "name", "prefab", "components" or "children"; else Other
// (materials, the build list, settings), which only gets the layout and keys by name.
DataFileKind KindOfDataFile(const nlohmann::json& doc);

// The canonical text of a document, ending in a newline.
std::string CanonicalText(const nlohmann::json& doc, DataFileKind kind);
std::string CanonicalText(const nlohmann::json& doc);  // of the kind KindOfDataFile says

// Reads and parses a file and gives its canonical text; false with "FILE: /: message" when the
// file can't be read or isn't JSON.
bool CanonicalFileText(const std::filesystem::path& path, std::string& canonical, std::string& text,
                       std::string& error);

// `shiftbot --format FILE...` (check false: rewrites each file not yet canonical) and
// `--format --check FILE...` (check true: reports each such file as "FILE: message"). Problems
// go to out, one a line. Returns the exit status: 0 when all is well, 1 otherwise.
int FormatFiles(const std::vector<std::string>& files, bool check, std::ostream& out);

}  // namespace sb
