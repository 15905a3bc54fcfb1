// Where the gallery looks for photos, asking the system's own `xdg-user-dir` on a home folder
// made for the test.
#include "platform/camera/Gallery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (none: unsets it) for the scope, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(Gallery, PhotosAreFoundInThePicturesFolderOrInTheOneTheUserNamed) {
    const fs::path home = fs::temp_directory_path() / ("pixelgem_gallery_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Pictures");
    std::ofstream(home / "Pictures" / "a.png") << "png";
    ScopedEnv setHome("HOME", home.string());
    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv noOverride("XDG_PICTURES_DIR", std::nullopt);

    // No user-dirs.dirs: the tool answers the home folder itself; the photos are in ~/Pictures.
    EXPECT_EQ(pg::gallery::PicturesFolder(), home / "Pictures");
    auto photos = pg::gallery::ListPhotos(pg::gallery::PicturesFolder(), 10);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].filename(), "a.png");

    // A folder the user named is taken as it is.
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Fotos");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    EXPECT_EQ(fs::weakly_canonical(pg::gallery::PicturesFolder()), fs::weakly_canonical(home / "Fotos"));
    fs::remove_all(home);
}
