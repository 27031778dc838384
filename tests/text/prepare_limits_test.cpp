// The length limit on a transcoded text: an input within the limit that
// grows beyond it. It reads gigabytes, so it has a program of its own.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/error.h"
#include "core/limits.h"
#include "text/prepare.h"

namespace {

// A region whose every 2 MiB window shows the same memory, so that texts of
// gigabytes cost a few megabytes and no page faults beyond the first window.
class AliasedRegion {
 public:
  static constexpr size_t k_window = size_t{2} << 20;

  explicit AliasedRegion(size_t size) : size_((size + k_window - 1) / k_window * k_window) {
    int fd = static_cast<int>(syscall(SYS_memfd_create, "aliased", 0));
    if (fd < 0) return;
    void *base = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    bool ok = base != MAP_FAILED && ftruncate(fd, k_window) == 0;
    for (size_t at = 0; ok && at < size_; at += k_window)
      ok = mmap(static_cast<char *>(base) + at, k_window, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd,
                0) != MAP_FAILED;
    close(fd);
    if (ok) {
      base_ = static_cast<char *>(base);
    } else if (base != MAP_FAILED) {
      munmap(base, size_);
    }
  }
  ~AliasedRegion() {
    if (base_) munmap(base_, size_);
  }
  char *data() const { return base_; }

 private:
  size_t size_;
  char *base_ = nullptr;
};

struct AliasedAllocator {
  AliasedRegion *region = nullptr;
  static void *allocate(void *user, size_t size) noexcept {
    auto *self = static_cast<AliasedAllocator *>(user);
    self->region = new AliasedRegion(size);
    return self->region->data();
  }
  static void release(void *user, void *) noexcept {
    auto *self = static_cast<AliasedAllocator *>(user);
    delete self->region;
    self->region = nullptr;
  }
};

// UTF-16 grows by half in UTF-8, so an input within the limit can transcode
// to a text beyond it.
TEST(PrepareLimits, TranscodedTextAboveTheLimitIsRefused) {
  const uint64_t units = ZRN_TEXT_LIMIT / 3 + 1;  // every unit needs three UTF-8 bytes
  const uint64_t len = 2 + 2 * units;
  ASSERT_LE(len, ZRN_TEXT_LIMIT);
  AliasedRegion input(len);
  if (!input.data()) GTEST_SKIP() << "cannot map an aliased region here";
  std::memset(input.data(), 0x4E, AliasedRegion::k_window);
  std::memcpy(input.data(), "\xff\xfe", 2);  // every window starts with U+FEFF
  AliasedAllocator aliased;
  zrn_allocator alloc{AliasedAllocator::allocate, AliasedAllocator::release, &aliased, nullptr};
  zrn_prepared p{};
  EXPECT_EQ(zrn_prepare_input(&alloc, input.data(), len, &p), ZARNEL_ERR_ARGUMENT);
  EXPECT_NE(std::strstr(zrn_tls_error()->message, "exceeds the limit"), nullptr);
  EXPECT_EQ(aliased.region, nullptr);  // the transcoded text was released
}

}  // namespace
