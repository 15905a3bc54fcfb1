#pragma once
// Where the program keeps its files: the private folder (player data) and the shipped assets.
#include <filesystem>

namespace pg::paths {

// $XDG_DATA_HOME/pixelgem, else ~/.local/share/pixelgem, unless SetPrivateFolder was called
// (the --data-dir flag).
std::filesystem::path PrivateFolder();
void SetPrivateFolder(std::filesystem::path folder);

// The shipped content: $PIXELGEM_ASSETS, else "assets" beside the program, else the installed data
// folder of the program's prefix (share/pixelgem beside its bin/), else the source tree's.
std::filesystem::path AssetsFolder();
void SetAssetsFolder(std::filesystem::path folder);

} // namespace pg::paths
