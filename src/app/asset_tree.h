#pragma once
// The designer data as the game loads it, written out line by line so that two versions of
// assets/ can be compared: a rewrite of the files (canonical form, prefabs in place of inline
// objects, variants) is right when the dumps of before and after are the same.
//
//   scene NAME | prefab NAME
//   object PATH active=0|1 tag=TAG layer=N
//   component PATH TYPE enabled=0|1 FIELD=VALUE ...   every registered field, exactly (JSON);
//                                                     a Transform its local position, euler
//                                                     and scale
//   clip NAME length=L wrapMode=W, then its tracks (with their keys) and events
//   material NAME and its fields
// Scenes, prefabs, clips and materials come in name order; objects depth first.

#include <filesystem>
#include <string>
#include <vector>

namespace sb {

// Every line for the assets under assetsRoot; what fails to load goes to problems
// ("FILE: PATH: message") and is left out of the lines.
std::vector<std::string> DumpAssetTree(const std::filesystem::path& assetsRoot,
                                       std::vector<std::string>& problems);

}  // namespace sb
