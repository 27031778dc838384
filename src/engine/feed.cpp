// Incremental feeding: text arrives in pieces; every complete document is
// parsed as soon as the start of the next one has been seen, and the rest
// waits for more text or the final call.
#include <cstring>

#include "engine/engine.h"

struct zrn_feed {
  char *buf;
  uint64_t len;
  uint64_t cap;
  uint64_t scan;  // first byte the lexer has not decided on
  // Lexer state at scan.
  char quote;  // the open quote, or 0
  uint8_t in_comment;
  uint32_t brackets;
  uint8_t directive_seen;
  uint8_t stream_started;
  uint32_t base_line;  // lines consumed by the runs so far
};

namespace {

constexpr uint64_t k_feed_block = 4096;

bool grow(const zrn_allocator *alloc, zrn_feed *f, uint64_t need) noexcept {
  if (need <= f->cap) return true;
  uint64_t cap = f->cap ? f->cap : k_feed_block;
  while (cap < need) {
    if (cap > UINT64_MAX / 2) return false;
    cap *= 2;
  }
  auto *grown = static_cast<char *>(zrn_alloc(alloc, cap));
  if (!grown) return false;
  if (f->len) std::memcpy(grown, f->buf, f->len);
  zrn_release(alloc, f->buf);
  f->buf = grown;
  f->cap = cap;
  return true;
}

// Bytes after which a quote opens a quoted scalar.
bool quote_may_open(const zrn_feed *f, uint64_t i) noexcept {
  if (i == 0) return true;
  switch (f->buf[i - 1]) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '!':
    case '&':
    case '*':
    case ',':
    case '-':
    case ':':
    case '?':
    case '[':
    case '{':
      return true;
    default:
      return false;
  }
}

bool line_start(const zrn_feed *f, uint64_t i) noexcept {
  return i == 0 || f->buf[i - 1] == '\n' || f->buf[i - 1] == '\r';
}

// Scans from f->scan to the end of the buffer; returns the offset of the
// last document boundary found, 0 when there is none. Stops early, with
// f->scan at the undecided byte, when a decision needs bytes not yet here.
uint64_t scan_boundaries(zrn_feed *f) noexcept {
  uint64_t split = 0;
  uint64_t i = f->scan;
  const char *b = f->buf;
  for (; i < f->len; ++i) {
    char c = b[i];
    // The quote and bracket states are guesses (a quote after '-' may belong
    // to a plain scalar), so a directive line counts whatever they say: a
    // split between a directive and its '---' would part them.
    if (c == '%' && line_start(f, i)) f->directive_seen = 1;
    if (f->in_comment) {
      if (c == '\n' || c == '\r') f->in_comment = 0;
      continue;
    }
    if (f->quote == '"') {
      if (c == '\\') {
        if (i + 1 >= f->len) break;
        ++i;
      } else if (c == '"') {
        f->quote = 0;
      }
      continue;
    }
    if (f->quote == '\'') {
      if (c == '\'') {
        if (i + 1 >= f->len) break;
        if (b[i + 1] == '\'')
          ++i;
        else
          f->quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      if (quote_may_open(f, i)) f->quote = c;
      continue;
    }
    if (c == '#') {
      if (i == 0 || b[i - 1] == '\t' || b[i - 1] == '\n' || b[i - 1] == ' ') f->in_comment = 1;
      continue;
    }
    if (c == '[' || c == '{') {
      f->brackets++;
      continue;
    }
    if (c == ']' || c == '}') {
      if (f->brackets) f->brackets--;
      continue;
    }
    if (f->brackets || !line_start(f, i)) continue;
    if (c == '-') {
      if (i + 4 > f->len) break;
      char after = b[i + 3];
      if (b[i + 1] == '-' && b[i + 2] == '-' &&
          (after == '\t' || after == '\n' || after == '\r' || after == ' ')) {
        if (i > 0 && !f->directive_seen) split = i;
        f->directive_seen = 0;
        i += 2;
      }
    }
  }
  f->scan = i;
  return split;
}

void feed_free(const zrn_allocator *alloc, zrn_feed *f) noexcept {
  if (!f) return;
  zrn_release(alloc, f->buf);
  zrn_release(alloc, f);
}

}  // namespace

void zrn_engine_feed_free(zrn_engine *e) noexcept {
  feed_free(e->alloc, e->feed);
  e->feed = nullptr;
}

int zrn_engine_step(zrn_engine *e, const char *chunk, uint64_t len, int final,
                    const zrn_sink *sink) noexcept {
  if (!e || (!chunk && len > 0)) return ZRN_FAIL;
  if (!e->feed) {
    e->feed = static_cast<zrn_feed *>(zrn_alloc(e->alloc, sizeof(zrn_feed)));
    if (!e->feed) return ZRN_FAIL;
    std::memset(static_cast<void *>(e->feed), 0, sizeof(zrn_feed));
  }
  zrn_feed *f = e->feed;
  if (len > UINT64_MAX - f->len || !grow(e->alloc, f, f->len + len)) return ZRN_FAIL;
  if (len) std::memcpy(f->buf + f->len, chunk, len);
  f->len += len;

  if (final) {
    e->base_line = f->base_line;
    int r = engine_run_impl(e, f->buf, f->len, sink, !f->stream_started, 1);
    zrn_engine_feed_free(e);
    e->base_line = 0;
    return r;
  }
  uint64_t split = scan_boundaries(f);
  if (split == 0) return ZRN_OK;
  e->base_line = f->base_line;
  int r = engine_run_impl(e, f->buf, split, sink, !f->stream_started, 0);
  e->base_line = 0;
  if (r < 0) return r;
  f->stream_started = 1;
  f->base_line = e->line - 1;
  std::memmove(f->buf, f->buf + split, f->len - split);
  f->len -= split;
  f->scan = 0;
  f->quote = 0;
  f->in_comment = 0;
  f->brackets = 0;
  f->directive_seen = 0;
  return ZRN_OK;
}
