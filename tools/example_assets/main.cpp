// example_assets FOLDER: writes the example games' pictures and sounds into
// FOLDER/bounce and FOLDER/board, and the guide's game's into FOLDER/catch
// (made when missing). The build runs it into
// its own folder, where the games are run from (README, "Examples").
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/example_assets/assets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: example_assets FOLDER\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::error_code error;
  for (const char* game : {"bounce", "board", "catch"}) {
    std::filesystem::create_directories(root / game, error);
    if (error) {
      std::fprintf(stderr, "example_assets: cannot make %s: %s\n", (root / game).c_str(), error.message().c_str());
      return 1;
    }
  }
  if (!example_assets::WriteBounceAssets((root / "bounce").string()) ||
      !example_assets::WriteBoardAssets((root / "board").string()) ||
      !example_assets::WriteCatchAssets((root / "catch").string())) {
    std::fprintf(stderr, "example_assets: cannot write into %s\n", root.c_str());
    return 1;
  }
  return 0;
}
