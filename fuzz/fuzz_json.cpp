// The strict JSON scanners on any input: the validator, the walker over
// inputs that open a collection, and the single scanners at spread offsets.
// Cross-checks: a valid collection is walked to its end by the strict walker
// (unless a tab stops it); a collection the strict walker finishes, within
// the validator's depth, with only whitespace after it, validates; number
// values equal what strtod and strtoll make of the same text.
//
// First byte: bit 0 sets strict_keys, bits 1-2 pick the walker's depth limit
// (1, 8, 255 or 1000). The rest is the text.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "json/json_scan.h"
#include "json/json_walk.h"

namespace {

constexpr int32_t k_depth_limits[] = {1, 8, 255, 1000};

void require(bool ok) {
  if (!ok) std::abort();
}

bool json_ws(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks the collection at text[0]; checks every token against the text.
int walk(const char *text, size_t n, int32_t strict, int32_t limit, zrn_json_walker *w) {
  require(zrn_json_walk_begin(w, text, n, 0, limit, strict));
  size_t previous_end = 1;
  int open = 1;
  for (size_t steps = 0;; ++steps) {
    require(steps <= n);
    zrn_json_token t;
    int r = zrn_json_walk_next(w, &t);
    if (r == 2) {
      require(t.type == 0 && w->depth > 0 && w->pos <= n);
      if (w->saw_tab) require(text[w->pos] == '\t');
      return r;
    }
    require(r == 0 || r == 1);
    require(t.start >= previous_end && t.start < t.end && t.end <= n);
    previous_end = t.end;
    switch (t.type) {
      case '[':
      case '{':
        ++open;
        require(t.end == t.start + 1);
        break;
      case ']':
      case '}':
        --open;
        require(t.end == t.start + 1);
        break;
      case '"':
        require(text[t.start] == '"' && text[t.end - 1] == '"');
        break;
      case '#':
        require(t.is_float == (t.num_kind == ZRN_JSON_NUM_FLOAT));
        break;
      case 'a':
        require(t.end - t.start == 4 || t.end - t.start == 5);
        break;
      default:
        require(false);
    }
    require(open == w->depth);
    if (r == 1) {
      require(open == 0 && w->root_end == t.start && w->pos == t.end);
      return r;
    }
  }
}

void check_number_at(const char *text, size_t n, size_t i) {
  size_t scan_pos = i, shape_pos = i;
  uint32_t kind = 99, is_float = 99;
  int64_t ival = 0;
  double dval = 0;
  int scanned = zrn_json_number_scan(text, n, &scan_pos, &kind, &ival, &dval);
  require(scanned == zrn_json_number_shape(text, n, &shape_pos, &is_float));
  if (!scanned) return;
  require(scan_pos == shape_pos && scan_pos > i);
  require(is_float == (kind == ZRN_JSON_NUM_FLOAT));
  const std::string copy(text + i, scan_pos - i);
  if (kind == ZRN_JSON_NUM_INT) {
    require(ival == std::strtoll(copy.c_str(), nullptr, 10));
  } else {
    require(kind == ZRN_JSON_NUM_FLOAT || kind == ZRN_JSON_NUM_BIG);
    double expected = std::strtod(copy.c_str(), nullptr);
    require(std::bit_cast<uint64_t>(dval) == std::bit_cast<uint64_t>(expected));
  }
}

void check_scanners_at(const char *text, size_t n, size_t i) {
  size_t pos = i, content_end = 0;
  uint32_t escaped = 0, saw_tab = 0;
  if (zrn_json_string(text, n, &pos, &content_end, &escaped))
    require(text[i] == '"' && content_end + 1 == pos && pos <= n && text[content_end] == '"');
  check_number_at(text, n, i);
  for (const char *word : {"true", "false", "null"}) {
    pos = i;
    int r = zrn_json_literal(text, n, &pos, word);
    require(pos == i || pos == i + std::strlen(word));
    if (r) require(pos == i + std::strlen(word));
  }
  pos = i;
  int r = zrn_json_ws(text, n, &pos, &saw_tab);
  require(pos >= i && pos <= n);
  if (r == 0) require(text[pos] == '\t' && saw_tab == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const int32_t strict = data[0] & 1;
  const int32_t limit = k_depth_limits[(data[0] >> 1) & 3];
  const char *text = reinterpret_cast<const char *>(data + 1);
  const size_t n = size - 1;

  size_t err = 12345;
  const int valid = zrn_json_document(text, n, &err);
  require(valid ? err == 0 : err <= n);

  if (n > 0 && (text[0] == '[' || text[0] == '{')) {
    zrn_json_walker w;
    int r = walk(text, n, strict, limit, &w);
    if (valid && strict && limit > 256 && !w.saw_tab) {
      size_t last = n - 1;
      while (json_ws(text[last])) --last;
      require(r == 1 && w.root_end == last);
    }
    if (r == 1 && strict && limit <= 255) {
      size_t rest = w.pos;
      while (rest < n && json_ws(text[rest])) ++rest;
      if (rest == n) require(valid);
    }
  }

  const size_t step = n / 32 + 1;
  for (size_t i = 0; i < n; i += step) check_scanners_at(text, n, i);
  return 0;
}
