// A text that is one JSON-shaped flow collection, recorded without the
// engine: the same words the engine's run over the tape sink writes for it.
#include "ytape/tape.h"

namespace {

constexpr uint64_t k_stream_start = (uint64_t{ZRN_YT_EVENT} << ZRN_YT_KIND_SHIFT) | ZARNEL_EVENT_STREAM_START;
constexpr uint64_t k_stream_end = (uint64_t{ZRN_YT_EVENT} << ZRN_YT_KIND_SHIFT) | ZARNEL_EVENT_STREAM_END;
constexpr uint64_t k_document_start = (uint64_t{ZRN_YT_EVENT} << ZRN_YT_KIND_SHIFT) | ZARNEL_EVENT_DOCUMENT_START;
constexpr uint64_t k_document_end = (uint64_t{ZRN_YT_EVENT} << ZRN_YT_KIND_SHIFT) | ZARNEL_EVENT_DOCUMENT_END;

bool is_white(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

uint64_t skip_white(const char *text, uint64_t at, uint64_t size) noexcept {
  while (at < size && is_white(text[at])) ++at;
  return at;
}

}  // namespace

int ytap_flow_rooted(zrn_ytape *t, int32_t depth_limit) noexcept {
  const char *text = t->source;
  const uint64_t size = t->source_len;
  const uint64_t open = skip_white(text, 0, size);
  if (open >= size || (text[open] != '[' && text[open] != '{')) return 1;
  uint64_t close = 0;
  // The classifier counts the limit from the tape's depth, 0 here: the collection is the root.
  if (yt_put(t, k_stream_start) == 0 && yt_put(t, k_document_start) == 0 &&
      yt_on_flow_build(t, text, open, size, 1, 0, zrn_slice{}, zrn_slice{}, 0, depth_limit, &close) == 1 &&
      skip_white(text, close + 1, size) == size && yt_put(t, k_document_end) == 0 && yt_put(t, k_stream_end) == 0 &&
      !t->failed) {
    t->documents = 1;
    t->recorder = ZRN_YT_BY_ROOTED_FLOW;
    return 0;
  }
  ytap_rewind(t);
  return 1;
}
