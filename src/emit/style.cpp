// Scalar style choice: one scan gathers the facts of a text, and the style
// follows from them and from where the scalar stands.
#include "emit/emit.h"
#include "text/charclass.h"
#include "text/skip_clean.h"

namespace {

// Byte classes of the scan's ASCII bytes. Class 0 is an ordinary content
// byte.
enum : uint16_t {
  C_LF = ZRN_TF_LF,
  C_CR = ZRN_TF_CR,
  C_TAB = ZRN_TF_TAB,
  C_CTRL = ZRN_TF_CTRL,
  C_FLOW = ZRN_TF_FLOW | ZRN_TF_CONTENT,
  C_SPACE = 1u << 10,
  C_COLON = (1u << 11) | ZRN_TF_CONTENT,
  C_HASH = (1u << 12) | ZRN_TF_CONTENT,
};

struct class_table {
  uint16_t v[256];
};

constexpr void mark(class_table &t, const char *bytes, uint16_t cls) {
  for (; *bytes; ++bytes) t.v[static_cast<unsigned char>(*bytes)] = cls;
}

constexpr class_table make_classes() {
  class_table t{};
  for (int c = 0; c < 0x20; ++c) t.v[c] = C_CTRL;
  t.v[0x7F] = C_CTRL;
  mark(t, "\n", C_LF);
  mark(t, "\r", C_CR);
  mark(t, "\t", C_TAB);
  mark(t, " ", C_SPACE);
  mark(t, ",[]{}", C_FLOW);
  mark(t, ":", C_COLON);
  mark(t, "#", C_HASH);
  return t;
}

constexpr class_table k_classes = make_classes();

// Bytes that may not begin a plain scalar (the '-', '?' rule is separate).
constexpr class_table make_first() {
  class_table t{};
  for (unsigned c = 0; c < 256; ++c) t.v[c] = zrn_cc_refuses_plain(c) || zrn_cc(c, ZRN_CC_BLANK);
  return t;
}

constexpr class_table k_bad_first = make_first();

// Bytes the facts scan looks at: all but content bytes and spaces.
struct facts_stops : zrn_stops_style {
  static bool ascii(unsigned char c) noexcept { return (k_classes.v[c] & ~C_SPACE) != 0; }
};
static_assert(zrn_stops_agree([](unsigned c) { return (k_classes.v[c] & ~C_SPACE) != 0; },
                              zrn_stops_style::ascii));

// Whether t[from, to) holds a byte other than a space.
bool any_non_space(const unsigned char *t, uint64_t from, uint64_t to) noexcept {
  for (uint64_t i = from; i < to; ++i)
    if (t[i] != ' ') return true;
  return false;
}

inline bool is_blank(unsigned char c) noexcept {
  return c == ' ' || c == '\t';
}

bool is_marker(const char *t, uint64_t n) noexcept {
  if (n < 3 || !((t[0] == '-' && t[1] == '-' && t[2] == '-') || (t[0] == '.' && t[1] == '.' && t[2] == '.')))
    return false;
  return n == 3 || is_blank(static_cast<unsigned char>(t[3]));
}

constexpr uint32_t k_not_plain =
    ZRN_TF_LF | ZRN_TF_CR | ZRN_TF_TAB | ZRN_TF_CTRL | ZRN_TF_ESCAPE | ZRN_TF_COLON | ZRN_TF_COMMENT;

bool plain_ok(const char *text, uint64_t len, uint32_t facts, bool flow) noexcept {
  if (len == 0 || (facts & k_not_plain) || (flow && (facts & ZRN_TF_FLOW))) return false;
  const auto first = static_cast<unsigned char>(text[0]);
  if (k_bad_first.v[first] || is_blank(static_cast<unsigned char>(text[len - 1]))) return false;
  if ((first == '-' || first == '?') && (len == 1 || is_blank(static_cast<unsigned char>(text[1]))))
    return false;
  return !is_marker(text, len);
}

// Every byte printable and on one line: what single quotes carry as it is.
constexpr uint32_t k_not_single = ZRN_TF_LF | ZRN_TF_CR | ZRN_TF_TAB | ZRN_TF_CTRL | ZRN_TF_ESCAPE;

}  // namespace

uint32_t zrn_text_facts(const char *text, uint64_t len) noexcept {
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  uint32_t facts = 0;
  uint64_t i = 0;
  while (i < len) {
    const uint64_t stop = zrn_skip_clean<facts_stops>(t, i, len);
    // What was skipped is content unless it was all spaces; once content is
    // seen there is no need to look again.
    if (!(facts & ZRN_TF_CONTENT) && any_non_space(t, i, stop)) facts |= ZRN_TF_CONTENT;
    if ((i = stop) == len) break;
    const unsigned char c = t[i];
    if (c >= 0x80) {
      bool escape;
      i += zrn_utf8_step(t, i, len, &escape);
      facts |= ZRN_TF_CONTENT | ZRN_TF_ESCAPE;
      continue;
    }
    facts |= k_classes.v[c] & 0x3FF;
    if (c == ':' && (i + 1 == len || is_blank(t[i + 1]))) facts |= ZRN_TF_COLON;
    if (c == '#' && i > 0 && is_blank(t[i - 1])) facts |= ZRN_TF_COMMENT;
    ++i;
  }
  return facts;
}

int zrn_style_plain_safe(const char *text, uint64_t len) noexcept {
  return plain_ok(text, len, zrn_text_facts(text, len), false) ? 1 : 0;
}

namespace {

// plain_ok for a text whose facts are none and whose last byte is no blank:
// what is left to judge is how it starts.
inline bool plain_start_ok(const char *text, uint64_t len) noexcept {
  const auto first = static_cast<unsigned char>(text[0]);
  if (k_bad_first.v[first]) return false;
  if ((first == '-' || first == '?') && (len == 1 || is_blank(static_cast<unsigned char>(text[1])))) return false;
  return !is_marker(text, len);
}

#if defined(__SSE2__)
// The bytes of sixteen the one look asks about, a bit each.
struct short_marks {
  uint32_t odd, spaces, colons, hashes;
};

inline short_marks marks_of(__m128i v) noexcept {
  const auto bits = [](__m128i m) { return static_cast<uint32_t>(_mm_movemask_epi8(m)); };
  // Control bytes, DEL and high bytes: a high byte may well be plain, but
  // that is for the full scan to tell.
  return {bits(_mm_or_si128(zrn_sse_ctrl_or_high(v), zrn_sse_eq(v, 0x7F))), bits(zrn_sse_eq(v, ' ')),
          bits(zrn_sse_eq(v, ':')), bits(zrn_sse_eq(v, '#'))};
}
#endif

}  // namespace

bool zrn_style_plain_safe_short(const char *text, uint64_t len) noexcept {
#if defined(__SSE2__)
  if (len == 0 || len > ZRN_PLAIN_SHORT_MAX) return false;
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  // Most keys and many values fit one half, which is then all there is to look at.
  short_marks m = marks_of(zrn_sse_load(t));
  if (len > 16) {
    const short_marks hi = marks_of(zrn_sse_load(t + 16));
    m = {m.odd | hi.odd << 16, m.spaces | hi.spaces << 16, m.colons | hi.colons << 16, m.hashes | hi.hashes << 16};
  }
  const uint32_t valid = len == 32 ? ~0u : (1u << len) - 1;
  const uint32_t spaces = m.spaces & valid;
  const uint32_t last = 1u << (len - 1);
  // A ':' before a blank or at the end, a '#' after a blank.
  const uint32_t marks = (m.colons & ((spaces >> 1) | last)) | (m.hashes & (spaces << 1));
  if (((m.odd | marks) & valid) != 0 || (spaces & last) != 0) return false;
  return plain_start_ok(text, len);
#else
  return len != 0 && len <= ZRN_PLAIN_SHORT_MAX && zrn_style_plain_safe(text, len);
#endif
}

bool zrn_block_text_facts(const char *text, uint64_t len, uint32_t *facts) noexcept {
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  uint64_t i = 0;
  uint32_t odd = 0, breaks = 0, tabs = 0, filled = 0, flow = 0, marks = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i v_odd = zero, v_breaks = zero, v_tabs = zero, v_filled = zero, v_flow = zero, v_marks = zero;
  const auto block = [&](const unsigned char *p) {
    const __m128i v = zrn_sse_load(p);
    const __m128i lf = zrn_sse_eq(v, '\n'), tab = zrn_sse_eq(v, '\t');
    const __m128i allowed = _mm_or_si128(lf, tab), blank = zrn_sse_eq(v, ' ');
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    v_odd = _mm_or_si128(v_odd, _mm_or_si128(_mm_andnot_si128(allowed, zrn_sse_ctrl_or_high(v)), zrn_sse_eq(v, 0x7F)));
    v_breaks = _mm_or_si128(v_breaks, lf);
    v_tabs = _mm_or_si128(v_tabs, tab);
    v_filled = _mm_or_si128(v_filled, _mm_andnot_si128(_mm_or_si128(allowed, blank), _mm_set1_epi8(-1)));
    v_flow = _mm_or_si128(v_flow, _mm_or_si128(_mm_or_si128(zrn_sse_eq(folded, '{'), zrn_sse_eq(folded, '}')),
                                               zrn_sse_eq(v, ',')));
    v_marks = _mm_or_si128(v_marks, _mm_or_si128(zrn_sse_eq(v, ':'), zrn_sse_eq(v, '#')));
  };
  if (len >= 16) {
    for (; len - i > 16; i += 16) block(t + i);
    // The last sixteen end the text, over bytes read already: every fact is
    // an OR, which a byte read twice does not change.
    block(t + len - 16);
    i = len;
  }
  odd = static_cast<uint32_t>(_mm_movemask_epi8(v_odd));
  breaks = static_cast<uint32_t>(_mm_movemask_epi8(v_breaks));
  tabs = static_cast<uint32_t>(_mm_movemask_epi8(v_tabs));
  filled = static_cast<uint32_t>(_mm_movemask_epi8(v_filled));
  flow = static_cast<uint32_t>(_mm_movemask_epi8(v_flow));
  marks = static_cast<uint32_t>(_mm_movemask_epi8(v_marks));
#endif
  for (; i < len; ++i) {
    const unsigned char c = t[i];
    breaks |= c == '\n';
    tabs |= c == '\t';
    odd |= (c < 0x20 && c != '\n' && c != '\t') || c >= 0x7F;
    filled |= c > ' ' && c < 0x7F;
    flow |= c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
    marks |= c == ':' || c == '#';
  }
  // Whether a ':' or '#' counts depends on its neighbours, which only a
  // text with breaks, written as lines, does not ask about.
  if (odd || (marks && !breaks)) return false;
  *facts = (breaks ? ZRN_TF_LF : 0u) | (tabs ? ZRN_TF_TAB : 0u) | (filled ? ZRN_TF_CONTENT : 0u) |
           (flow ? ZRN_TF_FLOW : 0u);
  return true;
}

uint8_t sc_route(const char *text, uint64_t len, uint8_t at, unsigned style, bool has_tag, unsigned id,
                 const zrn_schema *schema) noexcept {
  // Double quotes carry any text, so they need no facts.
  if (style == ZARNEL_STYLE_DOUBLE_QUOTED) return ZRN_OUT_DOUBLE;
  uint32_t facts = 0;
  // Literal texts are mostly scripts and code, thick with the indicators
  // the full scan stops at; printable ASCII on lines needs only the few
  // facts of one vector pass. Folded prose is quicker to the full scan.
  if (style != ZARNEL_STYLE_LITERAL || !zrn_block_text_facts(text, len, &facts)) facts = zrn_text_facts(text, len);
  if (facts & (ZRN_TF_ESCAPE | ZRN_TF_CTRL)) return ZRN_OUT_DOUBLE;
  const bool breaks = facts & (ZRN_TF_LF | ZRN_TF_CR);
  // Plain text re-read gives the stored tag id: a tag decides it, a
  // plain-style scalar got it from its text, anything else must resolve to it.
  auto keeps_type = [&] {
    return has_tag || style <= ZARNEL_STYLE_PLAIN ||
           (schema && static_cast<unsigned>(schema->resolve(schema->user, text, len)) == id);
  };
  auto general = [&]() -> uint8_t {
    if (plain_ok(text, len, facts, at == ZRN_AT_FLOW) && keeps_type()) return ZRN_OUT_PLAIN;
    return (facts & k_not_single) ? ZRN_OUT_DOUBLE : ZRN_OUT_SINGLE;
  };
  switch (style) {
    case ZARNEL_STYLE_ANY:
    case ZARNEL_STYLE_PLAIN:
      // An empty plain node is written as nothing: that is how it reads back.
      if (len == 0) return ZRN_OUT_NONE;
      return general();
    case ZARNEL_STYLE_SINGLE_QUOTED:
      return (facts & k_not_single & ~ZRN_TF_TAB) ? ZRN_OUT_DOUBLE : ZRN_OUT_SINGLE;
    case ZARNEL_STYLE_LITERAL:
    case ZARNEL_STYLE_FOLDED:
      if (len == 0) return ZRN_OUT_DOUBLE;
      if (breaks) {
        const bool literal_ok = at == ZRN_AT_BLOCK && !(facts & ZRN_TF_CR) && (facts & ZRN_TF_CONTENT);
        return literal_ok ? ZRN_OUT_LITERAL : ZRN_OUT_DOUBLE;
      }
      if (has_tag && at == ZRN_AT_BLOCK) return ZRN_OUT_LITERAL;
      return general();
    default:
      return ZRN_OUT_DOUBLE;
  }
}
