#pragma once
// A picture and the player's progress on it, for the commands that print or draw a work (chart,
// export): from a picture file, or from a picture key, whose image is looked up as the game does
// (downloaded, kept, then shipped) and whose record is read from the private folder.
#include "model/ImageViewInfo.h"
#include "model/ProgressGrid.h"

#include <string>

namespace pg::tool {

struct Work {
    std::string Name; // the key, or the file's name
    bool FromKey = false;
    ImageViewInfo Info; // cells filled as the record says (none for a picture file)
};

// `dataDir` empty: the player's own folders. A key that is not a plain file name is refused
// before it comes near a path.
Result<Work> LoadWorkByKey(const std::string& key, const std::string& dataDir);
Result<Work> LoadWorkFromFile(const std::string& path);

} // namespace pg::tool
