// The corpus under corpus/: every y_*.json must validate, every n_*.json
// must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "json/exact_text.h"
#include "json/json_scan.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, so offsets match the bytes on disk.
std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(JsonCorpus, ValidatorAcceptsExactlyTheValidTexts) {
  const fs::path dir = JSON_CORPUS_DIR;
  // A missing folder fails the test here, before directory_iterator would throw.
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int valid = 0, invalid = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    ASSERT_EQ(entry.path().extension(), ".json") << name;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    const bool expect_valid = name.rfind("y_", 0) == 0;
    ASSERT_TRUE(expect_valid || name.rfind("n_", 0) == 0) << name << " is neither y_ nor n_";
    exact_text text(read_file(entry.path()));
    size_t err = 0;
    EXPECT_EQ(zrn_json_document(text.data(), text.size(), &err), expect_valid ? 1 : 0)
        << name << " (error offset " << err << ")";
    // The offset may equal the size, as when a text ends inside an open array.
    if (!expect_valid) {
      EXPECT_LE(err, text.size()) << name;
    }
    ++(expect_valid ? valid : invalid);
  }
  // Without these two checks an empty folder would pass with nothing tested.
  EXPECT_GT(valid, 0);
  EXPECT_GT(invalid, 0);
}

}  // namespace
