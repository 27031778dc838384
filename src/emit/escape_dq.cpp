// Double-quoted YAML text: named escapes where there are, \xNN for other
// control bytes and for bytes that are no UTF-8, and the Unicode line
// separators and non-characters by their escapes.
#include "emit/emit.h"
#include "emit/escape_table.h"

namespace {

constexpr zrn_named_escape k_dq_named[] = {{0x00, "\\0"}, {0x07, "\\a"}, {0x08, "\\b"},  {0x09, "\\t"},
                                           {0x0A, "\\n"}, {0x0B, "\\v"}, {0x0C, "\\f"},  {0x0D, "\\r"},
                                           {0x1B, "\\e"}, {'"', "\\\""}, {'\\', "\\\\"}, {0x7F, "\\x7f"}};

constexpr zrn_escape_table k_dq = zrn_escape_table_of("\\x", k_dq_named);

// The escape of the sequence at t[i] of length n (see zrn_utf8_step), in out.
uint64_t unicode_escape(const unsigned char *t, uint64_t i, uint64_t n, char *out) noexcept {
  const unsigned char c = t[i];
  const char *named = nullptr;
  if (n == 2) {
    if (t[i + 1] == 0x85) named = "\\N";
  } else if (n == 3) {
    const unsigned char d = t[i + 1], e = t[i + 2];
    named = d == 0x80   ? (e == 0xA8 ? "\\L" : "\\P")
            : d == 0xBB ? "\\uFEFF"
            : e == 0xBE ? "\\uFFFE"
                        : "\\uFFFF";
  }
  if (named) {
    uint64_t k = 0;
    for (; named[k]; ++k) out[k] = named[k];
    return k;
  }
  // An ill-formed byte, or U+0080..U+009F (whose code is the second byte).
  const unsigned char v = n == 2 ? t[i + 1] : c;
  out[0] = '\\';
  out[1] = 'x';
  out[2] = k_hex_lower[v >> 4];
  out[3] = k_hex_lower[v & 15];
  return 4;
}

// The table's one load per byte, with the sixteen-byte twin of the same set.
struct dq_stops : zrn_stops_dq {
  static bool ascii(unsigned char c) noexcept { return k_dq.len[c] != 0; }
};
static_assert(zrn_stops_agree([](unsigned c) { return k_dq.len[c] != 0; }, zrn_stops_dq::ascii));

// Calls put(run, run_len) for copied runs and escape(escape, escape_len) for
// escapes, in order.
template <typename Put, typename Escape>
[[gnu::always_inline]] inline void dq_walk(const char *text, uint64_t len, Put &&put, Escape &&escape_put) noexcept {
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  uint64_t run = 0, i = 0;
  while ((i = zrn_escape_next<dq_stops>(t, i, len, 0)) < len) {
    const unsigned char c = t[i];
    put(text + run, i - run);
    if (k_dq.len[c] != 0xFF) {
      escape_put(k_dq.text[c], k_dq.len[c]);
      run = ++i;
      continue;
    }
    // The skip stops at a high byte only where its sequence needs an escape.
    bool escape;
    const uint64_t n = zrn_utf8_step(t, i, len, &escape);
    char buf[8];
    escape_put(buf, unicode_escape(t, i, n, buf));
    run = i += n;
  }
  put(text + run, len - run);
}

// Every byte escaped takes four at most (the three of U+FEFF take six).
constexpr uint64_t k_dq_growth = 4;

}  // namespace

void emit_dq(zrn_writer *w, const char *text, uint64_t len) noexcept {
  zrn_escape_quoted(w, text, len, k_dq_growth, [](const char *t, uint64_t n, auto run, auto escape) noexcept {
    dq_walk(t, n, run, escape);
  });
}

bool zrn_dq_clean_short(const char *text, uint64_t len) noexcept {
  if (len > ZRN_PLAIN_SHORT_MAX) return false;
#if defined(__SSE2__)
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  const uint32_t marks = static_cast<uint32_t>(_mm_movemask_epi8(dq_stops::sse(zrn_sse_load(t)))) |
                         static_cast<uint32_t>(_mm_movemask_epi8(dq_stops::sse(zrn_sse_load(t + 16)))) << 16;
  return (marks & (len == 32 ? ~0u : (1u << len) - 1)) == 0;
#else
  for (uint64_t i = 0; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || dq_stops::ascii(c)) return false;
  }
  return true;
#endif
}

uint64_t dq_length(const char *text, uint64_t len) noexcept {
  uint64_t total = 2;
  const auto count = [&total](const char *, uint64_t n) { total += n; };
  dq_walk(text, len, count, count);
  return total;
}
