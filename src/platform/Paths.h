#pragma once
// Where the program keeps its files. A desktop player's files are split by kind, as the XDG base
// directory convention asks:
//   data   (PrivateFolder)  progress, own pictures, libraries: $XDG_DATA_HOME/pixelgem
//   config (ConfigFolder)   preferences:                       $XDG_CONFIG_HOME/pixelgem
//   cache  (CacheFolder)    re-fetchable downloads:            $XDG_CACHE_HOME/pixelgem
//   state  (StateFolder)    analytics, reminders, fetched remote configuration: $XDG_STATE_HOME/pixelgem
// An XDG variable that is unset, empty or not an absolute path is ignored and the usual default
// under $HOME is used (~/.local/share, ~/.config, ~/.cache, ~/.local/state).
// SetPrivateFolder (the --data-dir flag) puts every kind in that one folder.
#include <filesystem>
#include <string>
#include <vector>

namespace pg::paths {

std::filesystem::path PrivateFolder();
// An empty folder goes back to the folders of each kind.
void SetPrivateFolder(std::filesystem::path folder);
// True once SetPrivateFolder was called: every kind of file lives in the private folder.
bool OneFolder();

std::filesystem::path ConfigFolder();
std::filesystem::path CacheFolder();
std::filesystem::path StateFolder();
// The downloaded documents and pictures (cache + "Downloads").
std::filesystem::path DownloadsFolder();
// The images of the player's own pictures. They cannot be fetched again, so they stay with the
// player's data: private folder + "Images"; with one folder, the download images folder as before.
std::filesystem::path OwnImagesFolder();
// Where the S key's screenshots go: the XDG pictures folder (XDG_PICTURES_DIR, else the one named
// in user-dirs.dirs, else ~/Pictures when it exists), else the private folder; with one folder,
// the private folder.
std::filesystem::path ScreenshotsFolder();

// Moves the files an earlier version kept in the private folder to the folders of their kind:
// the preference database (with its journal files) to the config folder, "Downloads" to the cache
// folder (the images of the player's own pictures in it go to OwnImagesFolder first), analytics,
// reminders and remote configuration to the state folder. Nothing happens with one folder. A file
// is moved only when its new place is still free, so it runs once and never overwrites; a move
// across file systems copies beside the target, renames it into place, then removes the original.
// Returns one line per problem (the originals stay where they were).
std::vector<std::string> MoveToKindFolders();

// The shipped content: $PIXELGEM_ASSETS, else "assets" beside the program, else the installed data
// folder of the program's prefix (share/pixelgem beside its bin/), else the source tree's.
std::filesystem::path AssetsFolder();
void SetAssetsFolder(std::filesystem::path folder);
// The interface font: fonts/DejaVuSans.ttf of the shipped content when it is there (a build from
// the source tree), else the system's DejaVu Sans (the installed game depends on its package).
std::filesystem::path FontFile();
// The 64-pixel icon drawn for the desktop entry: beside a program run from its build folder
// (icons/64x64/APP_ID.png), or in the icon theme of the prefix it is installed in; empty when
// there is none.
std::filesystem::path IconFile(const std::string& appId);

} // namespace pg::paths
