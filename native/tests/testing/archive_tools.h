#pragma once

#include "testing/files.h"

#include <filesystem>
#include <string>

// Archives of other programs' ZIP writers (Python's zipfile and 7-Zip), made
// by tools/make_fixtures.py when the tests are built, on the build machine:
// the Windows build reads them without either writer.
namespace test_archives {

// path
//
// The archive make_fixtures.py wrote under `name`.
inline std::filesystem::path path(const std::string& name) {
    return std::filesystem::path(CROPLINK_TEST_ARCHIVES) / (name + ".zip");
}

// tree
//
// The files the archives of tree `name` were packed from.
inline test_files::Tree tree(const std::string& name) {
    return test_files::read_tree(std::filesystem::path(CROPLINK_TEST_ARCHIVES) / "trees" / name);
}

} // namespace test_archives
