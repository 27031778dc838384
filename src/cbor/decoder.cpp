// The CBOR decoder: well-formedness of one data item, delivered depth first
// to a sink. Definite-length strings are handed over in place; only the
// chunks of indefinite-length ones are joined, in a buffer of the decode.
#include "cbor/decoder.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "cbor/numbers.h"
#include "cbor/utf8_text.h"
#include "core/error.h"

namespace {

// Reads one CBOR item head by head, keeping open containers in frames instead of on the call
// stack: decode loops, cbor_item reads one head, and container_step counts the children of the
// innermost container and closes it. Tags gather as text in tag_chain until the next item or
// container takes them. A helper that fails records status and error and returns 0, which travels
// up until decode returns d->status. For A1 61 61 01 the sink gets on_open with count 2, on_str
// with the key a, on_int with 1 and on_close.
enum cbor_major : unsigned { MAJOR_UINT, MAJOR_NINT, MAJOR_BYTES, MAJOR_TEXT, MAJOR_ARRAY, MAJOR_MAP, MAJOR_TAG, MAJOR_SIMPLE };

// Major type 7 with additional information 31. It ends indefinite-length strings and containers;
// where an item is due, cbor_item rejects it.
constexpr uint8_t k_break = 0xFF;
constexpr unsigned k_ai_indefinite = 31;
constexpr uint64_t k_first_chunk_cap = 256;

// Argument widths of additional information 24..27, and the smallest value
// each width is needed for.
struct cbor_arg_width {
  uint8_t nbytes;
  uint64_t minv;
};
// Indexed by ai - 24. In strict mode cbor_arg rejects a value below minv, since a shorter form
// exists: 18 17 holds 23, which fits in the initial byte. Floats use nbytes alone.
constexpr cbor_arg_width k_arg_widths[4] = {{1, 24}, {2, 256}, {4, 65536}, {8, 4294967296u}};

// Texts of the simple values 20..23 and the tag ids they read as.
struct cbor_simple_word {
  const char *text;
  uint32_t len;
  unsigned tag_id;
};
// Indexed by ai - 20. Each len must match its text, as deliver_text passes it on unmeasured.
constexpr cbor_simple_word k_simple_words[4] = {{"false", 5, ZARNEL_TAG_BOOL},
                                                {"true", 4, ZARNEL_TAG_BOOL},
                                                {"null", 4, ZARNEL_TAG_NULL},
                                                {"undefined", 9, ZARNEL_TAG_STR}};

// Returns 0 so that a caller can record an error and fail in one return statement.
[[gnu::cold]] int fail_at(zrn_cbor_decoder *d, int status, uint64_t offset, const char *message) noexcept {
  d->status = status;
  zrn_error_set(zrn_tls_error(), 1, 0, 0, offset, "%s at byte %zu", message, static_cast<size_t>(offset));
  return 0;
}

int fail(zrn_cbor_decoder *d, const char *message) noexcept {
  return fail_at(d, ZARNEL_ERR_PARSE, d->pos, message);
}

// A sink callback that returns 0 ends the decode with the out-of-memory status, whatever its
// reason was.
[[gnu::cold]] int refused(zrn_cbor_decoder *d) noexcept {
  return fail_at(d, ZARNEL_ERR_NOMEM, d->pos, "the receiver of the CBOR item refused it");
}

// The chain of tags before the item a callback delivers, which it empties.
struct pending_tags {
  const char *text;
  uint32_t len;
};
// Only the length is reset: the text still lies in d->tag_chain and holds until the next tag is
// read. A delivery that skipped this call would leave its tags to the following item.
inline pending_tags take_tags(zrn_cbor_decoder *d) noexcept {
  if (d->tag_chain_len == 0) return {nullptr, 0};
  const pending_tags tags{d->tag_chain, d->tag_chain_len};
  d->tag_chain_len = 0;
  return tags;
}

// In a map, seen counts keys and values together, so an even count means a key is next. Tags do
// not raise it, so a tagged key still counts as a key.
inline bool in_key_position(const zrn_cbor_decoder *d) noexcept {
  if (d->depth == 0) return false;
  const cbor_frame &f = d->frames[d->depth - 1];
  return f.is_map && (f.seen & 1) == 0;
}

// pos never passes size, so this cannot wrap. Announced lengths are compared with it rather than
// added to pos, where a huge one could overflow.
inline uint64_t left(const zrn_cbor_decoder *d) noexcept {
  return d->size - d->pos;
}

// Most significant byte first: 01 00 gives 1 << 8 | 0 = 256. n is at most 8.
uint64_t read_be(const uint8_t *p, unsigned n) noexcept {
  uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// The argument of a head whose initial byte has been read: 1, or 0 after recording the error.
inline int cbor_arg(zrn_cbor_decoder *d, unsigned ai, uint64_t *out) noexcept {
  if (ai < 24) {
    *out = ai;
    return 1;
  }
  // Callers deal with 31 beforehand, or it would be reported as reserved here.
  if (ai > 27) return fail(d, "reserved additional information (28-30)");
  const cbor_arg_width &w = k_arg_widths[ai - 24];
  if (w.nbytes > left(d)) return fail(d, "truncated head");
  *out = read_be(d->data + d->pos, w.nbytes);
  d->pos += w.nbytes;
  if (d->strict && *out < w.minv) return fail(d, "non-minimal length argument");
  return 1;
}

// bytes must point into the input, because the error offset is its distance from d->data. That
// offset is the start of the string or chunk, not of the ill-formed sequence.
int text_valid(zrn_cbor_decoder *d, const uint8_t *bytes, uint64_t len) noexcept {
  if (cbor_text_is_utf8(reinterpret_cast<const char *>(bytes), len)) return 1;
  const uint64_t at = static_cast<uint64_t>(bytes - d->data);
  d->status = ZARNEL_ERR_ENCODING;
  zrn_error_set(zrn_tls_error(), 1, 0, 0, at, "ill-formed UTF-8 in text string at byte %zu", static_cast<size_t>(at));
  return 0;
}

// With in_place true the bytes lie in the caller's input. Otherwise they lie in chunk_buf, which
// the next indefinite-length string overwrites and the end of the decode frees, so a sink that
// keeps them must copy them.
int deliver_string(zrn_cbor_decoder *d, unsigned major, const char *bytes, uint64_t len, bool in_place,
                   bool key) noexcept {
  const zrn_cbor_sink *s = d->sink;
  const pending_tags t = take_tags(d);
  const auto n = static_cast<uint32_t>(len);
  const int ok = major == MAJOR_TEXT ? s->on_str(s->user, bytes, n, in_place, key, t.text, t.len)
                                     : s->on_bytes(s->user, bytes, n, in_place, key, t.text, t.len);
  return ok ? 1 : refused(d);
}

// Doubles from 256, so a need of 700 asks for 1024. A failed realloc leaves the old block in
// chunk_buf, to be freed when the decode ends. The buffer is reused by later strings.
bool chunk_room(zrn_cbor_decoder *d, uint64_t need) noexcept {
  if (need <= d->chunk_cap) return true;
  uint64_t cap = d->chunk_cap ? d->chunk_cap : k_first_chunk_cap;
  while (cap < need) cap *= 2;
  auto *grown = static_cast<char *>(std::realloc(d->chunk_buf, cap));
  if (!grown) return false;
  d->chunk_buf = grown;
  d->chunk_cap = cap;
  return true;
}

// An indefinite-length string: its definite chunks of the same major type, joined.
int indefinite_string(zrn_cbor_decoder *d, unsigned major, bool key) noexcept {
  if (key && d->strict && major == MAJOR_BYTES) return fail(d, "string key required");
  // For 7F 61 61 61 62 FF the chunks a and b bring joined to 1 and then 2, and the break delivers
  // ab.
  uint64_t joined = 0;
  for (;;) {
    if (left(d) == 0) return fail(d, "unterminated indefinite-length string");
    const uint8_t ib = d->data[d->pos++];
    if (ib == k_break) break;
    if ((ib >> 5) != major || (ib & 31) == k_ai_indefinite)
      return fail(d, "indefinite-length string chunk must be definite, same major type");
    uint64_t n = 0;
    if (!cbor_arg(d, ib & 31, &n)) return 0;
    if (n > left(d)) return fail(d, "truncated string chunk");
    const uint8_t *chunk = d->data + d->pos;
    // Each chunk is checked alone, so a character split over two chunks is an error even if the
    // joined bytes would be well-formed.
    if (major == MAJOR_TEXT && !text_valid(d, chunk, n)) return 0;
    // The joined string stays within the input's length, itself within the text limit.
    if (!chunk_room(d, joined + n)) return fail_at(d, ZARNEL_ERR_NOMEM, d->pos, "out of memory joining a string");
    // An empty chunk may come before any buffer exists, and memcpy must not be given null.
    if (n) std::memcpy(d->chunk_buf + joined, chunk, n);
    joined += n;
    d->pos += n;
  }
  return deliver_string(d, major, d->chunk_buf, joined, false, key);
}

// count is what the sink is told, UINT64_MAX for an indefinite length; remaining is what
// container_step counts down, -1 in that case. For a map both count keys and values separately.
int cbor_open(zrn_cbor_decoder *d, bool is_map, uint64_t count, int64_t remaining) noexcept {
  // The highest frame written is frames[depth_limit - 1]. Testing before on_open keeps the sink
  // from opening a container that has no frame.
  if (d->depth >= d->depth_limit) {
    d->status = ZARNEL_ERR_DEPTH;
    zrn_error_set(zrn_tls_error(), 1, 0, 0, d->pos, "CBOR nesting exceeds the depth guard at byte %zu",
                  static_cast<size_t>(d->pos));
    return 0;
  }
  const pending_tags t = take_tags(d);
  if (!d->sink->on_open(d->sink->user, is_map, count, t.text, t.len)) return refused(d);
  cbor_frame &f = d->frames[d->depth++];
  f.remaining = remaining;
  f.seen = 0;
  f.is_map = is_map;
  return 1;
}

int deliver_text(zrn_cbor_decoder *d, const char *text, uint32_t len, unsigned tag_id, bool key) noexcept {
  const pending_tags t = take_tags(d);
  return d->sink->on_text(d->sink->user, text, len, tag_id, key, t.text, t.len) ? 1 : refused(d);
}

int deliver_float(zrn_cbor_decoder *d, double value, bool key) noexcept {
  if (key && d->strict) return fail(d, "string key required");
  const pending_tags t = take_tags(d);
  return d->sink->on_float(d->sink->user, value, key, t.text, t.len) ? 1 : refused(d);
}

// Simple value n (not 20..23) as its text "simple(n)".
int simple_value(zrn_cbor_decoder *d, unsigned n, bool key) noexcept {
  char text[16] = "simple(";
  uint32_t len = 7;
  // n is at most 255, so the longest text, simple(255), takes 11 of the 16 bytes.
  len += static_cast<uint32_t>(cbor_u65dec(n, 0, text + len));
  text[len++] = ')';
  return deliver_text(d, text, len, ZARNEL_TAG_STR, key);
}

// Major type 7: simple values and floats.
int simple_or_float(zrn_cbor_decoder *d, unsigned ai, bool key) noexcept {
  if (ai < 20) return simple_value(d, ai, key);
  if (ai < 24) {
    const cbor_simple_word &w = k_simple_words[ai - 20];
    return deliver_text(d, w.text, w.len, w.tag_id, key);
  }
  if (ai == 24) {
    if (left(d) == 0) return fail(d, "truncated simple value");
    const unsigned n = d->data[d->pos];
    // This does not depend on strict: F8 14 is never taken as a long form of false.
    if (n < 32) return fail(d, "two-byte simple value below 32");
    ++d->pos;
    return simple_value(d, n, key);
  }
  if (ai > 27) return fail(d, "reserved additional information");
  static const char *const k_truncated[3] = {"truncated half float", "truncated single float",
                                             "truncated double float"};
  const unsigned n = k_arg_widths[ai - 24].nbytes;
  // ai is 25..27 by now, so the messages are indexed from 25 while the widths start at 24.
  if (n > left(d)) return fail(d, k_truncated[ai - 25]);
  const uint64_t bits = read_be(d->data + d->pos, n);
  d->pos += n;
  double value;
  if (ai == 25) {
    value = cbor_half(static_cast<uint16_t>(bits));
  } else if (ai == 26) {
    float f;
    const auto b32 = static_cast<uint32_t>(bits);
    // Copies the bit pattern instead of converting the integer; the widening to double that
    // follows is exact.
    std::memcpy(&f, &b32, sizeof f);
    value = f;
  } else {
    std::memcpy(&value, &bits, sizeof value);
  }
  return deliver_float(d, value, key);
}

// An integer: -1 - n for major type 1, n for major type 0.
int integer(zrn_cbor_decoder *d, unsigned major, uint64_t n, bool key) noexcept {
  const bool negative = major == MAJOR_NINT;
  // -1 - n has the magnitude n + 1, which for n = 2^64 - 1 needs a 65th bit.
  const uint64_t magnitude = negative ? n + 1 : n;
  // For that n the sum above has wrapped to 0, and high = 1 stands for the missing 2^64.
  const unsigned high = negative && n == UINT64_MAX;
  if (key) {
    if (d->strict) return fail(d, "string key required");
    // The sign is written in either case and skipped for major type 0: n = 9 gives -10 for major
    // type 1 and 9 for major type 0.
    char text[1 + CBOR_U65_DIGITS];
    text[0] = '-';
    const size_t len = cbor_u65dec(magnitude, high, text + 1) + 1;
    return negative ? deliver_text(d, text, static_cast<uint32_t>(len), ZARNEL_TAG_INT, true)
                    : deliver_text(d, text + 1, static_cast<uint32_t>(len - 1), ZARNEL_TAG_INT, true);
  }
  const pending_tags t = take_tags(d);
  return d->sink->on_int(d->sink->user, negative, magnitude, high, t.text, t.len) ? 1 : refused(d);
}

int tag(zrn_cbor_decoder *d, uint64_t n) noexcept {
  // Tested before writing: a tag adds at most a space and CBOR_U65_DIGITS digits, and the longest
  // chain let through has exactly that much room left. Tags 1 and 2 in a row make the text 1 2,
  // outermost first.
  if (d->tag_chain_len >= ZRN_CBOR_TAG_CHAIN_MAX - CBOR_U65_DIGITS) {
    zrn_error_set(zrn_tls_error(), 1, 0, 0, d->pos, "semantic-tag chain exceeds %u bytes at byte %zu",
                  ZRN_CBOR_TAG_CHAIN_MAX, static_cast<size_t>(d->pos));
    d->status = ZARNEL_ERR_PARSE;
    return 0;
  }
  if (d->tag_chain_len) d->tag_chain[d->tag_chain_len++] = ' ';
  d->tag_chain_len += static_cast<uint32_t>(cbor_u65dec(n, 0, d->tag_chain + d->tag_chain_len));
  // Returning 2 leaves the container's counts alone, so the item after the tag fills the same
  // place.
  return 2;
}

// One head and what it holds: 0 failed, 1 an item delivered or a container
// opened, 2 a tag read (its item follows).
int cbor_item(zrn_cbor_decoder *d) noexcept {
  if (left(d) == 0) return fail(d, "truncated head");
  const uint8_t ib = d->data[d->pos++];
  const unsigned major = ib >> 5;
  const unsigned ai = ib & 31;
  const bool key = in_key_position(d);
  // Has to come before cbor_arg, which knows no argument for 31.
  if (ai == k_ai_indefinite) {
    switch (major) {
      case MAJOR_BYTES:
      case MAJOR_TEXT:
        return indefinite_string(d, major, key);
      case MAJOR_ARRAY:
      case MAJOR_MAP:
        if (key) return fail(d, "structure as map key");
        return cbor_open(d, major == MAJOR_MAP, UINT64_MAX, -1);
      default:
        return fail(d, "additional information 31 with major type 0, 1, 6, or as an item");
    }
  }
  // Also before cbor_arg: the bytes after a float's head are its value, and the strict rule on
  // minimal arguments must not be applied to them.
  if (major == MAJOR_SIMPLE) return simple_or_float(d, ai, key);
  uint64_t n = 0;
  if (!cbor_arg(d, ai, &n)) return 0;
  switch (major) {
    case MAJOR_UINT:
    case MAJOR_NINT:
      return integer(d, major, n, key);
    case MAJOR_BYTES:
    case MAJOR_TEXT: {
      // Written so that no announced length can wrap past the input's end.
      if (n > left(d)) return fail(d, "truncated string");
      if (key && d->strict && major == MAJOR_BYTES) return fail(d, "string key required");
      const uint8_t *bytes = d->data + d->pos;
      if (major == MAJOR_TEXT && !text_valid(d, bytes, n)) return 0;
      d->pos += n;
      return deliver_string(d, major, reinterpret_cast<const char *>(bytes), n, true, key);
    }
    case MAJOR_ARRAY:
      if (key) return fail(d, "structure as map key");
      // Every item takes at least one byte.
      if (n > left(d)) return fail(d, "array overruns the input");
      return cbor_open(d, false, n, static_cast<int64_t>(n));
    case MAJOR_MAP:
      if (key) return fail(d, "structure as map key");
      // A pair takes at least two bytes, so with 5 bytes left n may be 2 at most. Dividing here
      // also keeps 2 * n from overflowing below.
      if (n > left(d) / 2) return fail(d, "map overruns the input");
      return cbor_open(d, true, 2 * n, static_cast<int64_t>(2 * n));
    default:
      return tag(d, n);
  }
}

// f stays intact after depth is lowered, since only a later cbor_open writes over the frame.
int cbor_close(zrn_cbor_decoder *d) noexcept {
  const cbor_frame &f = d->frames[--d->depth];
  return d->sink->on_close(d->sink->user, f.is_map) ? 1 : refused(d);
}

// One step inside the innermost open container: 0 failed, else 1.
int container_step(zrn_cbor_decoder *d) noexcept {
  cbor_frame &f = d->frames[d->depth - 1];
  // A break is looked for in indefinite-length containers only. In a definite one the byte goes to
  // cbor_item, which fails on it.
  if (f.remaining == -1 && d->pos < d->size && d->data[d->pos] == k_break) {
    // on_close takes no tags, so without this test the chain would pass to whatever item came
    // after the container.
    if (d->tag_chain_len) return fail(d, "break after a semantic tag, where its item belongs");
    if (f.is_map && (f.seen & 1)) return fail(d, "break in a map value position (odd item count)");
    ++d->pos;
    return cbor_close(d);
  }
  // Tested before reading an item, so an empty container closes without using a byte.
  if (f.remaining == 0) return cbor_close(d);
  const int r = cbor_item(d);
  if (r == 1) {
    // f is the parent still: a container opened counts as one of its items.
    ++f.seen;
    if (f.remaining > 0) --f.remaining;
  }
  return r != 0;
}

// begun turns true once an item is delivered or a container opened at the top, and the loop ends
// when depth is 0 again. A tag leaves it false, because its item must still follow.
int decode(zrn_cbor_decoder *d, size_t *end_pos) noexcept {
  bool begun = false;
  for (;;) {
    if (d->depth == 0) {
      if (begun) break;
      const int r = cbor_item(d);
      if (r == 0) return d->status;
      begun = r == 1;
    } else if (!container_step(d)) {
      return d->status;
    }
  }
  // With end_pos the item may stop short of the input's end and the caller can go on from there;
  // without it the item must fill the input. On failure *end_pos is not written.
  if (end_pos) {
    *end_pos = static_cast<size_t>(d->pos);
    return ZARNEL_OK;
  }
  if (d->pos != d->size) {
    fail(d, "trailing bytes after the data item");
    return d->status;
  }
  return ZARNEL_OK;
}

[[gnu::cold]] int bad_argument(const char *message) noexcept {
  zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "%s", message);
  return ZARNEL_ERR_ARGUMENT;
}

}  // namespace

// The sink is called while the input is still being read, so after a failure it may hold part of
// an item, which the caller has to discard.
int zrn_cbor_decode_limited(const char *data, uint64_t len, int strict, size_t *end_pos, const zrn_cbor_sink *sink,
                            int depth_limit) noexcept {
  if (!sink || !sink->on_text || !sink->on_int || !sink->on_float || !sink->on_str || !sink->on_bytes ||
      !sink->on_open || !sink->on_close)
    return bad_argument("cbor decode: a sink with every callback is required");
  if (!data && len) return bad_argument("cbor decode: null data with a non-zero length");
  if (strict < 0 || strict > 1) return bad_argument("cbor decode: strict must be 0 or 1");
  // The sink takes string lengths as uint32_t, and the casts in deliver_string rely on this limit.
  if (const int st = zrn_check_text_length(len); st != ZARNEL_OK) return st;
  // The frames are set as containers open: only the head of the state is cleared.
  zrn_cbor_decoder d;
  // Fields read before they are first set, such as pos, depth, tag_chain_len and chunk_buf, must
  // stay ahead of frames in the struct to start at zero.
  std::memset(static_cast<void *>(&d), 0, offsetof(zrn_cbor_decoder, frames));
  d.data = reinterpret_cast<const uint8_t *>(data);
  d.size = len;
  d.strict = strict;
  d.sink = sink;
  d.depth_limit = depth_limit;
  const int status = decode(&d, end_pos);
  // Reached on success and failure alike; chunk_buf is still null when no chunk needed room, which
  // free accepts.
  std::free(d.chunk_buf);
  return status;
}

// The same contract, with the depth limit fixed at ZRN_NESTING_MAX.
extern "C" ZARNEL_API int zrn_cbor_decode_gen(const char *data, size_t len, int strict, size_t *end_pos,
                                              const zrn_cbor_sink *sink) {
  return zrn_cbor_decode_limited(data, len, strict, end_pos, sink, ZRN_NESTING_MAX);
}
