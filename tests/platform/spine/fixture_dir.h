/*
 * Writes test files into a temporary folder that the engine's file lookup searches first, so tests
 * can load them by relative name.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.h"

namespace spinetest {

// A fresh folder of files for one test, first in the search paths; removed at the end.
class FixtureDir {
  public:
    FixtureDir() {
        static int serial = 0;
        // Process id and serial number keep parallel runs and successive fixtures apart.
        dir_ =
            std::filesystem::temp_directory_path() /
            ("pomuta_actor_fixture_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(dir_);
        auto paths = engine::Files::shared().searchPaths();
        paths.insert(paths.begin(), dir_.string() + "/");
        engine::Files::shared().setSearchPaths(paths);
    }
    ~FixtureDir() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would delete the folder while the other still uses it.
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;

    void write(const std::string& name, const std::string& text) const {
        const auto path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

  private:
    std::filesystem::path dir_;
};

}  // namespace spinetest
