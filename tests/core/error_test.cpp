/*
 * Tests how failures are recorded and read back. zrn_error_set fills a record with a code, a
 * position and either a standard or a formatted message; zarnel_last_error reads the calling
 * thread's record, which zrn_tls_error gives access to. The remaining tests cover the version
 * string, freeing null and the limit on text length, whose refusal also goes through the thread's
 * record.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/error.h"
#include "core/limits.h"

namespace {

TEST(ErrorRecord, FreshThreadHasEmptyMessageAndNoPosition) {
  // The starting values differ from the expected ones, so the test fails if the call leaves them
  // untouched. The message is copied into a string inside the thread, because the thread's record
  // ends with it.
  std::string message = "x";
  unsigned line = 99, column = 99;
  std::thread([&] { message = zarnel_last_error(&line, &column); }).join();
  EXPECT_EQ(message, "");
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(column, 0u);
}

TEST(ErrorRecord, StandardMessagesByCode) {
  struct Case {
    unsigned code;
    const char *message;
  };
  // A null format selects the standard message for the code. 13 is the last code with a text of
  // its own; 14 and 4000000000, which does not fit a signed 32-bit int, get the fallback.
  const Case cases[] = {
      {0, "no error"},
      {1, "unexpected parser state"},
      {2, "out of memory"},
      {4, "ill-formed or unsupported character encoding"},
      {8, "simple key exceeds 1024 characters"},
      {13, "required descriptor node missing"},
      {14, "unknown error code"},
      {4000000000u, "unknown error code"},
  };
  for (const Case &c : cases) {
    zrn_error err{};
    zrn_error_set(&err, c.code, 3, 7, 42, nullptr);
    EXPECT_STREQ(err.message, c.message) << c.code;
    EXPECT_EQ(err.code, c.code);
    EXPECT_EQ(err.line, 3u);
    EXPECT_EQ(err.column, 7u);
    EXPECT_EQ(err.offset, 42u);
  }
}

TEST(ErrorRecord, FormattedMessageIsCutTo191Characters) {
  zrn_error err{};
  std::string long_text(300, 'q');
  // The full text would be 300 letters plus " at byte 5"; the cut at 191 leaves letters only.
  zrn_error_set(&err, 1, 0, 0, 0, "%s at byte %zu", long_text.c_str(), size_t{5});
  EXPECT_EQ(std::string(err.message), std::string(191, 'q'));
}

TEST(ErrorRecord, FormatArgumentsAreApplied) {
  zrn_error err{};
  zrn_error_set(&err, 4, 0, 0, 17, "ill-formed or non-printable UTF-8 at byte %zu", size_t{17});
  EXPECT_STREQ(err.message, "ill-formed or non-printable UTF-8 at byte 17");
}

TEST(ErrorRecord, NullRecordIsIgnored) {
  // Passes if the call returns without touching the null record.
  zrn_error_set(nullptr, 1, 1, 1, 1, "%d", 1);
}

TEST(ErrorRecord, LastErrorReadsTheThreadRecordAndStaysUntilTheNextFailure) {
  zrn_error_set(zrn_tls_error(), 1, 3, 5, 20, nullptr);
  unsigned line = 0, column = 0;
  EXPECT_STREQ(zarnel_last_error(&line, &column), "unexpected parser state");
  EXPECT_EQ(line, 3u);
  EXPECT_EQ(column, 5u);
  // Both position pointers may be null, and reading does not clear the record: the same message
  // comes back.
  EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), "unexpected parser state");
  // Another thread's failure does not touch this thread's record.
  std::thread([] { zrn_error_set(zrn_tls_error(), 2, 0, 0, 0, nullptr); }).join();
  EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), "unexpected parser state");
}

TEST(Frame, VersionAndFree) {
  EXPECT_STREQ(zarnel_version(), "0.6.32");
  zarnel_free(nullptr);
}

TEST(TextLimit, LengthsUpToTheLimitPassAndLongerOnesAreRefusedWithAMessage) {
  EXPECT_EQ(zrn_check_text_length(0), ZARNEL_OK);
  EXPECT_EQ(zrn_check_text_length(ZARNEL_MAX_TEXT_LENGTH), ZARNEL_OK);
  // 1 << 31 is 2147483648, one byte over the limit and so the smallest length refused.
  EXPECT_EQ(zrn_check_text_length(uint64_t{1} << 31), ZARNEL_ERR_ARGUMENT);
  EXPECT_STREQ(zarnel_last_error(nullptr, nullptr),
               "text of 2147483648 bytes exceeds the limit of 2147483647 bytes");
  // The largest 64-bit value shows that the length is not narrowed before the comparison.
  EXPECT_EQ(zrn_check_text_length(UINT64_MAX), ZARNEL_ERR_ARGUMENT);
}

}  // namespace
