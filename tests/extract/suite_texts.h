// The texts of the YAML test suite, valid or not, for the extraction tests
// that must answer every one of them as the parse does.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Calls each(path, text) for every in.yaml of the suite; the number of texts
// (0 when the suite is absent).
template <class Each>
size_t for_each_suite_text(Each each) {
  namespace fs = std::filesystem;
  std::error_code ec;
  size_t texts = 0;
  for (const auto &entry : fs::recursive_directory_iterator(fs::path(VOZAREZAZ_TESTDATA) / "yaml-test-suite", ec)) {
    if (!entry.is_regular_file() || entry.path().filename() != "in.yaml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    each(entry.path().string(), whole.str());
    ++texts;
  }
  return texts;
}
