// Incremental feeding: text arrives in pieces; the documents before a
// '---' line are parsed as soon as that line has come, and the rest waits
// for more text or the final call.
//
// A cheap lexer guesses where such lines start documents; the guess only
// decides when a split is tried. The early run reads the marker's first
// four bytes too, and the split holds only if the engine itself ends the
// document there. The events the engine gives before it reaches the marker
// line depend on nothing after that line, so they are those of one run
// over the whole text and go out at once; the ones from that line on wait
// until the split holds. When it does not, the early run's outcome is
// dropped and the rest is parsed with the final piece in one run from the
// last split, without the events already delivered: every result is the
// whole text's, and each byte is parsed at most twice.
#include <cstring>

#include "engine/engine.h"
#include "text/charclass.h"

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
  // A split did not hold: no more are tried, and the final run drops the
  // events its sink already has.
  uint8_t whole;
  uint64_t delivered;
  uint32_t base_line;  // lines consumed by the runs so far
  // Events of the marker line, until the split is known to hold.
  zrn_event *held;
  uint32_t held_count;
  uint32_t held_cap;
};

namespace {

constexpr uint64_t k_feed_block = 4096;
constexpr uint32_t k_first_held = 16;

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

// The bytes some state of the lexer decides on; no state changes on any other.
struct scan_stops {
  bool stop[256];
  constexpr scan_stops() : stop{} {
    // Directives, quotes, comments, flow brackets, line breaks, the '-' of a
    // marker and the backslash of an escape.
    for (unsigned c = 0; c < 256; ++c)
      stop[c] = zrn_cc(c, ZRN_CC_DIRECTIVE | ZRN_CC_QUOTE | ZRN_CC_COMMENT | ZRN_CC_BREAK) ||
                (zrn_cc(c, ZRN_CC_FLOW) && c != ',') || c == '-' || c == '\\';
  }
};
constexpr scan_stops k_scan_stops{};

// Scans from f->scan to the end of the buffer; returns the offset of the
// last document boundary found, 0 when there is none. Stops early, with
// f->scan at the undecided byte, when a decision needs bytes not yet here.
uint64_t scan_boundaries(zrn_feed *f) noexcept {
  uint64_t split = 0;
  uint64_t i = f->scan;
  const char *b = f->buf;
  for (; i < f->len; ++i) {
    char c = b[i];
    if (!k_scan_stops.stop[static_cast<unsigned char>(c)]) continue;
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
  zrn_release(alloc, f->held);
  zrn_release(alloc, f->buf);
  zrn_release(alloc, f);
}

constexpr uint64_t k_marker_bytes = 4;

// The sink of a fed run, between the engine and the caller's sink.
struct relay {
  zrn_engine *e;
  zrn_feed *f;
  const zrn_sink *sink;
  uint64_t skip;     // events the caller's sink already has
  uint64_t direct;   // events passed on during the run
  uint8_t holding;   // the engine has reached the marker line
  uint8_t at_split;  // the engine ended the document at the marker
  uint8_t stopped;   // the caller's sink asked to stop
};

// Where the marker starts in the text of an early run. Its bytes are ASCII,
// so it stands as far from the end of that text whether line breaks were
// copied into a text of their own or not.
uint64_t marker_offset(const zrn_engine *e) noexcept {
  return e->cur.size - k_marker_bytes;
}

bool hold(const zrn_allocator *alloc, zrn_feed *f, const zrn_event *ev) noexcept {
  if (!zrn_room_for_one(alloc, &f->held, f->held_count, &f->held_cap, k_first_held)) return false;
  f->held[f->held_count++] = *ev;
  return true;
}

int pass_on(relay *r, const zrn_event *ev) noexcept {
  if (!r->sink || !r->sink->on_event(r->sink->user, ev)) return 0;
  r->stopped = 1;
  return 1;
}

// The engine ends the document at the marker: its implicit end, or the
// next document's start when the last one ended before it (with no
// directives: they belong to the document the marker starts).
bool ends_at_marker(const zrn_engine *e, const zrn_event *ev) noexcept {
  if (e->cur.pos != marker_offset(e)) return false;
  return ev->kind == ZARNEL_EVENT_DOCUMENT_END ||
         (ev->kind == ZARNEL_EVENT_DOCUMENT_START && e->doc.prefix_start < 0);
}

int early_event(void *user, const zrn_event *ev) noexcept {
  auto *r = static_cast<relay *>(user);
  const zrn_engine *e = r->e;
  if (!r->holding && e->cur.line_start_offset < marker_offset(e)) {
    ++r->direct;
    return pass_on(r, ev);
  }
  if (ends_at_marker(e, ev)) {
    r->at_split = 1;
    // The next run starts on the marker line and gives the document start itself.
    if (ev->kind == ZARNEL_EVENT_DOCUMENT_END && !hold(e->alloc, r->f, ev)) r->at_split = 0;
    return 1;
  }
  r->holding = 1;
  // Without room the split cannot be confirmed; the final run gives these events.
  return hold(e->alloc, r->f, ev) ? 0 : 1;
}

int after_delivered(void *user, const zrn_event *ev) noexcept {
  auto *r = static_cast<relay *>(user);
  if (!r->skip) return pass_on(r, ev);
  --r->skip;
  return 0;
}

zrn_sink relay_sink(relay *r, int (*on_event)(void *, const zrn_event *) noexcept) noexcept {
  zrn_sink sink{};
  sink.on_event = on_event;
  sink.user = r;
  sink.needs = r->sink ? r->sink->needs : uint8_t{ZRN_NEED_ALL};
  return sink;
}

int run(zrn_engine *e, const zrn_feed *f, const zrn_sink *sink, uint64_t len, int stream_end) noexcept {
  return engine_run_impl(e, f->buf, len, sink, !f->stream_started, stream_end, f->base_line);
}

// Runs up to the marker's first four bytes at split: the documents before
// it go out when the engine ends the last one at the marker, and the buffer
// then starts there; anything else gives up splitting.
int try_split(zrn_engine *e, zrn_feed *f, uint64_t split, const zrn_sink *sink) noexcept {
  relay r{};
  r.e = e;
  r.f = f;
  r.sink = sink;
  f->held_count = 0;
  const zrn_sink through = relay_sink(&r, early_event);
  run(e, f, &through, split + k_marker_bytes, 0);
  if (r.stopped) return ZRN_STOP;
  if (!r.at_split) {
    // A failure too may come of the text ending at the marker (a quoted
    // scalar looks for its closing quote first): only the final run can tell.
    f->held_count = 0;
    f->whole = 1;
    f->delivered = r.direct;
    return ZRN_OK;
  }
  for (uint32_t i = 0; i < f->held_count; ++i)
    if (pass_on(&r, &f->held[i])) return ZRN_STOP;
  f->held_count = 0;
  f->stream_started = 1;
  f->base_line = e->cur.line - 1;
  std::memmove(f->buf, f->buf + split, f->len - split);
  f->len -= split;
  f->scan = 0;
  f->quote = 0;
  f->in_comment = 0;
  f->brackets = 0;
  f->directive_seen = 0;
  return ZRN_OK;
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
    relay r{};
    r.e = e;
    r.f = f;
    r.sink = sink;
    r.skip = f->delivered;
    const zrn_sink through = relay_sink(&r, after_delivered);
    const int result = run(e, f, f->delivered ? &through : sink, f->len, 1);
    zrn_engine_feed_free(e);
    return result;
  }
  if (f->whole) return ZRN_OK;
  const uint64_t split = scan_boundaries(f);
  return split ? try_split(e, f, split, sink) : ZRN_OK;
}
