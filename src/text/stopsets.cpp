/*
 * Defines the constant stop sets and fails the build when the member lists of the first three
 * drift from the byte classes.
 */
#include "text/stopsets.h"

#include "text/charclass.h"

namespace {

// The vector kernels need the members spelled out; this ties them to the byte classes.
template <size_t N, typename F>
constexpr bool members_follow(const char (&members)[N], F f) {
  const zrn_stopset set = zrn_stopset_build(members);
  for (unsigned c = 0; c < 256; ++c)
    if (zrn_stopset_has(set, static_cast<unsigned char>(c)) != f(c)) return false;
  return true;
}

// These checks read their own copies of the literals below, so change both together.
static_assert(members_follow("\n\r", [](unsigned c) { return zrn_cc(c, ZRN_CC_BREAK); }));
static_assert(members_follow("\n\r#:", [](unsigned c) { return zrn_cc_plain_stop(c, false); }));
static_assert(members_follow("\n\r#,:[]{}", [](unsigned c) { return zrn_cc_plain_stop(c, true); }));

}  // namespace

constinit const zrn_stopset zrn_break_stopset = zrn_stopset_build("\n\r");
constinit const zrn_stopset zrn_plain_stop_block = zrn_stopset_build("\n\r#:");
// Nine members take two nibble-table pairs: '}' gets bit 0 of the second.
constinit const zrn_stopset zrn_plain_stop_flow = zrn_stopset_build("\n\r#,:[]{}");
// A hit is only a candidate, since C2 also leads U+00A0.
constinit const zrn_stopset zrn_norm_break_leads = zrn_stopset_build("\xC2\xE2");
