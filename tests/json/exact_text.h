// A text in a heap block of exactly its size, so that the address sanitizer
// catches a scanner reading one byte past the end.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

class exact_text {
 public:
  explicit exact_text(std::string_view s) : bytes_(new char[s.size()]), len_(s.size()) {
    if (len_) std::memcpy(bytes_.get(), s.data(), len_);
  }
  const char *data() const { return bytes_.get(); }
  size_t size() const { return len_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t len_;
};
