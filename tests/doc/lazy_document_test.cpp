// Documents parsed in tape mode build their nodes on first use: once, and
// again after a build that failed.
#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "doc/parse.h"
#include "support/counting_allocator.h"

namespace {

const std::string k_text = "list:\n  - a\n  - \"b\\tc\"\n  - [1, 2, {\"k\": true}, null]\nref: &r x\nback: *r\n";

zarnel_document *parse_tape(const zrn_allocator *alloc, const std::string &text, int *status) {
  return zrn_parse_impl(alloc, text.data(), text.size(), nullptr, false, status, zrn_parse_mode::tape);
}

TEST(lazy_document, the_store_is_built_on_first_use_and_once) {
  int status = -1;
  zarnel_document *doc = parse_tape(&zrn_system_allocator, k_text, &status);
  ASSERT_EQ(status, ZARNEL_OK);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->dom, nullptr);
  ASSERT_NE(doc->tape, nullptr);
  EXPECT_EQ(zarnel_document_count(doc), 1u);
  const zrn_dom *built = doc->dom;
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(doc->tape, nullptr) << "the tape is released once the nodes exist";
  EXPECT_EQ(doc->tape_pool, nullptr);
  EXPECT_EQ(zarnel_document_count(doc), 1u);
  EXPECT_EQ(doc->dom, built);
  // The decoded text was the engine's; the store holds its own copy.
  zarnel_node *list = zarnel_node_map_get(zarnel_document_root(doc, 0), "list", 4);
  size_t len = 0;
  const char *b = zarnel_node_value(zarnel_node_seq_at(list, 1), &len);
  EXPECT_EQ(std::string(b, len), "b\tc");
  zarnel_document_free(doc);
}

TEST(lazy_document, empty_streams_and_failures_give_no_document) {
  struct parse_case {
    const char *text;
    int status;
  };
  for (const parse_case &c : {parse_case{"", ZARNEL_OK}, parse_case{"# only a comment\n", ZARNEL_OK},
                              parse_case{"a: [b\n", ZARNEL_ERR_PARSE}}) {
    int status = -1;
    zarnel_document *doc = parse_tape(&zrn_system_allocator, c.text, &status);
    EXPECT_EQ(doc, nullptr) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
  }
}

TEST(lazy_document, a_build_that_runs_out_of_memory_reports_it_and_a_later_call_retries) {
  // Each allocation of the build failed in turn.
  int builds_failed = 0;
  for (long nth = 0;; ++nth) {
    CountingAllocator counting;
    int status = -1;
    zarnel_document *doc = parse_tape(&counting.alloc, k_text, &status);
    ASSERT_EQ(status, ZARNEL_OK);
    counting.fail_only = counting.attempts + nth;
    zrn_error_clear(zrn_tls_error());
    zarnel_node *root = zarnel_document_root(doc, 0);
    const bool failed_now = counting.attempts > counting.fail_only;
    if (!root) {
      ASSERT_TRUE(failed_now) << nth;
      EXPECT_EQ(zrn_tls_error()->code, unsigned{ZRN_ERR_NOMEM}) << nth;
      EXPECT_NE(std::string(zrn_tls_error()->message).find("out of memory"), std::string::npos)
          << zrn_tls_error()->message;
      // Either the build failed and the tape stays for a later call, or the
      // store was built whole and only the root's handle failed.
      EXPECT_TRUE(doc->dom ? doc->tape == nullptr : doc->tape != nullptr) << nth;
      builds_failed += doc->dom == nullptr;
      root = zarnel_document_root(doc, 0);
      ASSERT_NE(root, nullptr) << nth;
    }
    EXPECT_EQ(zarnel_node_map_count(root), 3u);
    zarnel_document_free(doc);
    EXPECT_EQ(counting.live, 0) << nth;
    if (!failed_now) break;
  }
  EXPECT_GT(builds_failed, 0);
}

}  // namespace
