#include "platform/Paths.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--data-dir" && i + 1 < argc) pg::paths::SetPrivateFolder(argv[++i]);
    }
    std::printf("pixelgem: private folder %s, assets %s\n", pg::paths::PrivateFolder().c_str(),
                pg::paths::AssetsFolder().c_str());
    return 0;
}
