// The in.yaml texts of every yaml-test-suite case, for tests that run the
// engine over the whole suite; empty when the data folder is absent.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> suite_texts() {
  std::vector<std::string> out;
  const std::filesystem::path root = VOZAREZAZ_TESTDATA "/yaml-test-suite";
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return out;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "in.yaml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}
