// JSON string text: the escapes RFC 8259 requires, and \u00XX for each byte
// that is no UTF-8 (such bytes would make the text invalid).
#include "emit/emit.h"
#include "emit/escape_table.h"

namespace {

constexpr zrn_named_escape k_json_named[] = {{0x08, "\\b"}, {0x09, "\\t"}, {0x0A, "\\n"}, {0x0C, "\\f"},
                                             {0x0D, "\\r"}, {'"', "\\\""}, {'\\', "\\\\"}};

constexpr zrn_escape_table k_json = zrn_escape_table_of("\\u00", k_json_named);

// The table's one load per byte, with the sixteen-byte twin of the same set.
struct json_stops : zrn_stops_json {
  static bool ascii(unsigned char c) noexcept { return k_json.len[c] != 0; }
};
static_assert(zrn_stops_agree([](unsigned c) { return k_json.len[c] != 0; }, zrn_stops_json::ascii));

}  // namespace

namespace {

// Calls put(run, run_len) for copied runs and escape(escape, escape_len) for
// escapes, in order.
template <typename Put, typename Escape>
[[gnu::always_inline]] inline void json_walk(const char *text, uint64_t len, Put &&put, Escape &&escape_put) noexcept {
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  uint64_t run = 0, i = 0;
  while ((i = zrn_escape_next<json_stops>(t, i, len, 1)) < len) {
    const unsigned char c = t[i];
    const uint8_t k = k_json.len[c];
    if (k != 0xFF) {
      put(text + run, i - run);
      escape_put(k_json.text[c], k);
      run = ++i;
      continue;
    }
    // Characters YAML escapes are valid JSON text as they are.
    bool escape;
    const uint64_t n = zrn_utf8_step(t, i, len, &escape);
    if (n == 1) {
      const char hex[6] = {'\\', 'u', '0', '0', k_hex_lower[c >> 4], k_hex_lower[c & 15]};
      put(text + run, i - run);
      escape_put(hex, 6);
      run = i + 1;
    }
    i += n;
  }
  put(text + run, len - run);
}

// Every byte escaped takes six at most; the slack lets the quotes go in too.
constexpr uint64_t k_json_growth = 6;

}  // namespace

void emit_json_string(zrn_writer *w, const char *text, uint64_t len) noexcept {
  zrn_escape_quoted(w, text, len, k_json_growth, [](const char *t, uint64_t n, auto run, auto escape) noexcept {
    json_walk(t, n, run, escape);
  });
}

bool zrn_json_clean_short(const char *text, uint64_t len) noexcept {
  if (len > ZRN_PLAIN_SHORT_MAX) return false;
#if defined(__SSE2__)
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  const uint32_t marks = static_cast<uint32_t>(_mm_movemask_epi8(json_stops::sse(zrn_sse_load(t)))) |
                         static_cast<uint32_t>(_mm_movemask_epi8(json_stops::sse(zrn_sse_load(t + 16)))) << 16;
  return (marks & (len == 32 ? ~0u : (1u << len) - 1)) == 0;
#else
  for (uint64_t i = 0; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || json_stops::ascii(c)) return false;
  }
  return true;
#endif
}

void emit_json_escaped_text(zrn_writer *w, const char *text, uint64_t len) noexcept {
  // JSON text holds no raw control bytes and no ill-formed UTF-8, so only
  // the ASCII escapes apply; a high byte, even of a sequence cut at the
  // piece's edge, is copied.
  uint64_t run = 0;
  for (uint64_t i = 0; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const uint8_t k = k_json.len[c];
    if (k == 0 || k == 0xFF) continue;
    wr_put(w, text + run, i - run);
    wr_put(w, k_json.text[c], k);
    run = i + 1;
  }
  wr_put(w, text + run, len - run);
}
