// Scalars normalized by their tag id, for canonical YAML and for JSON:
// numbers go through the library's own readers and the shortest float
// formatter, so nothing depends on the process locale (in JSON, a float
// text that already is a JSON number is copied).
#include "emit/d2s.h"
#include "emit/emit.h"
#include "scalar/numbers_core.h"
#include "scalar/tags.h"

namespace {

struct text_ref {
  const char *text;
  uint64_t len;
};

text_ref value_of(const zrn_emitter *e, const zrn_node &n) noexcept {
  return {em_text(e, n.value), zrn_span_len(n.value)};
}

// Whether the node's document reads by the YAML 1.1 schema; in line for a
// store whose documents all read by one, as nearly all do.
bool reads_compat11(const zrn_dom *dom, const zrn_node &n) noexcept {
  if (dom->compat11_count == 0) [[likely]]
    return dom_schema(dom) == &k_compat11;
  return zrn_dom_node_schema(dom, static_cast<uint32_t>(&n - dom->nodes)) == &k_compat11;
}

// The integer as the schema of the node's document reads it.
bool read_int(const zrn_dom *dom, const zrn_node &n, text_ref t, int64_t *out) noexcept {
  return (reads_compat11(dom, n) ? zrn_num_i64(t.text, t.len, out) : zrn_num_i64_core(t.text, t.len, out)) == 0;
}

// The decimal text of v at the end of buf[0, 20); its length.
[[gnu::always_inline]] inline uint32_t int_text(char (&buf)[20], int64_t v) noexcept {
  uint32_t n = 0;
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    buf[19 - n++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m);
  return n;
}

void put_int(zrn_writer *w, int64_t v) noexcept {
  char buf[20];
  const uint32_t n = int_text(buf, v);
  if (v < 0) wr_byte(w, '-');
  wr_put(w, buf + 20 - n, n);
}

// Float kinds after reading.
enum float_form { F_FINITE, F_POS_INF, F_NEG_INF, F_NAN, F_UNREAD };

float_form read_float(text_ref t, double *out) noexcept {
  if (const char *word = zrn_tag_float_word(t.text, t.len))
    return word[0] == '.' ? (word[1] == 'n' ? F_NAN : F_POS_INF) : F_NEG_INF;
  if (zrn_num_f64(t.text, t.len, out) != 0) return F_UNREAD;
  if (*out != *out) return F_NAN;
  if (*out - *out != 0) return *out > 0 ? F_POS_INF : F_NEG_INF;
  return F_FINITE;
}

void put_float(zrn_writer *w, double v) noexcept {
  char buf[ZRN_D2S_MAX];
  wr_put(w, buf, zrn_d2s_shortest(buf, v));
}

// A JSON number with a fraction or an exponent and nothing else.
bool json_float_text(text_ref t) noexcept {
  return em_json_float_text(t.text, t.len);
}

// Writes the text as it stands, when there is room for it at once.
bool put_as_is(zrn_writer *w, text_ref t) noexcept {
  char *p = wr_reserve(w, t.len);
  if (!p) return false;
  zrn_copy_run(p, t.text, t.len);
  wr_commit(w, p + t.len);
  return true;
}

// Whether a mantissa digit other than 0 comes before any exponent.
bool has_nonzero_digit(text_ref t) noexcept {
  for (uint64_t i = 0; i < t.len && t.text[i] != 'e' && t.text[i] != 'E'; ++i)
    if (t.text[i] >= '1' && t.text[i] <= '9') return true;
  return false;
}

// An integer beyond 64 bits as its exact digits; a text that only claims
// to be an integer as a string.
[[gnu::cold, gnu::noinline]] void put_big_int(zrn_emitter *e, const zrn_node &n, text_ref t) noexcept {
  if (!em_json_big_int(e, t.text, t.len, reads_compat11(e->dom, n))) emit_json_string(e->w, t.text, t.len);
}

// A float that reads as zero: digits that a double cannot hold keep their
// magnitude as their own text.
[[gnu::cold, gnu::noinline]] void put_zero(zrn_writer *w, text_ref t, double zero) noexcept {
  if (has_nonzero_digit(t) && em_json_decimal(w, t.text, t.len)) return;
  put_float(w, zero);
}

// A float that reads as an infinity: digits past a double's range are a
// number JSON can hold; the infinities themselves are not.
[[gnu::cold, gnu::noinline]] void put_infinite(zrn_writer *w, text_ref t) noexcept {
  if (json_float_text(t)) return wr_put(w, t.text, t.len);
  if (!zrn_tag_float_word(t.text, t.len) && em_json_decimal(w, t.text, t.len)) return;
  wr_put(w, "null", 4);
}

// A text that keeps its meaning unquoted inside a flow collection.
bool flow_plain(text_ref t) noexcept {
  return sc_route(t.text, t.len, ZRN_AT_FLOW, ZARNEL_STYLE_PLAIN, false, 0, nullptr) == ZRN_OUT_PLAIN;
}

}  // namespace

void emit_scalar_canonical(zrn_emitter *e, const zrn_node &n) noexcept {
  const text_ref t = value_of(e, n);
  zrn_writer *w = e->w;
  if (zrn_span_len(zrn_node_tag(e->dom, n)) == 0) {
    switch (n.tag_id) {
      case ZARNEL_TAG_INT: {
        int64_t v;
        if (read_int(e->dom, n, t, &v)) return put_int(w, v);
        // Beyond 64 bits: the digits stand as they are when they can.
        if (flow_plain(t)) return wr_put(w, t.text, t.len);
        break;
      }
      case ZARNEL_TAG_FLOAT: {
        double v;
        switch (read_float(t, &v)) {
          case F_FINITE:
            return put_float(w, v);
          case F_POS_INF:
            return wr_put(w, ".inf", 4);
          case F_NEG_INF:
            return wr_put(w, "-.inf", 5);
          case F_NAN:
            return wr_put(w, ".nan", 4);
          case F_UNREAD:
            if (flow_plain(t)) return wr_put(w, t.text, t.len);
            break;
        }
        break;
      }
      case ZARNEL_TAG_BOOL:
        if (zrn_num_bool_ci(t.text, t.len)) return wr_put(w, "true", 4);
        return wr_put(w, "false", 5);
      case ZARNEL_TAG_NULL:
        return wr_byte(w, '~');
      default:
        break;
    }
  }
  emit_dq(w, t.text, t.len);
}

namespace {

// An integer past 64 bits still needs the emitter and the node once read;
// out of line and reached by a tail call, so that the other kinds of
// scalar keep at hand only the text and the writer.
[[gnu::noinline]] void put_json_int(zrn_emitter *e, const zrn_node &n) noexcept {
  const text_ref t = value_of(e, n);
  // Reading and writing back such a text gives the text itself.
  if (em_decimal_int_text(t.text, t.len) && put_as_is(e->w, t)) return;
  int64_t v;
  if (read_int(e->dom, n, t, &v)) return put_int(e->w, v);
  put_big_int(e, n, t);
}

}  // namespace

void emit_scalar_json(zrn_emitter *e, const zrn_node &n) noexcept {
  if (n.tag_id == ZARNEL_TAG_INT) return put_json_int(e, n);
  const text_ref t = value_of(e, n);
  zrn_writer *w = e->w;
  switch (n.tag_id) {
    case ZARNEL_TAG_FLOAT: {
      // JSON number text stands as it is, whatever it reads as (below).
      if (json_float_text(t) && put_as_is(w, t)) return;
      double v;
      switch (read_float(t, &v)) {
        case F_FINITE:
          // Number text reads back to the value its digits say, so it is
          // exact as it stands.
          if (json_float_text(t)) return wr_put(w, t.text, t.len);
          if (v == 0) [[unlikely]]
            return put_zero(w, t, v);
          return put_float(w, v);
        case F_UNREAD:
          break;
        case F_NAN:
          return wr_put(w, "null", 4);
        default:
          return put_infinite(w, t);
      }
      break;
    }
    case ZARNEL_TAG_BOOL:
      if (zrn_num_bool_ci(t.text, t.len)) return wr_put(w, "true", 4);
      return wr_put(w, "false", 5);
    case ZARNEL_TAG_NULL:
      return wr_put(w, "null", 4);
    default:
      break;
  }
  em_json_text(e, n.value);
}

zrn_name_view em_canonical_text(const zrn_dom *dom, const zrn_node &n, char (&buf)[ZRN_CANONICAL_TEXT_MAX]) noexcept {
  const text_ref t{zrn_dom_text(dom, n.value), zrn_span_len(n.value)};
  const zrn_name_view stored{t.text, static_cast<uint32_t>(t.len)};
  if (zrn_span_len(zrn_node_tag(dom, n)) != 0) return stored;
  switch (n.tag_id) {
    case ZARNEL_TAG_INT: {
      int64_t v;
      if (!read_int(dom, n, t, &v)) return stored;
      char digits[20];
      const uint32_t len = int_text(digits, v);
      buf[0] = '-';
      std::memcpy(buf + (v < 0), digits + 20 - len, len);
      return {buf, len + (v < 0)};
    }
    case ZARNEL_TAG_FLOAT: {
      double v;
      switch (read_float(t, &v)) {
        case F_FINITE:
          return {buf, static_cast<uint32_t>(zrn_d2s_shortest(buf, v))};
        case F_POS_INF:
          return {".inf", 4};
        case F_NEG_INF:
          return {"-.inf", 5};
        case F_NAN:
          return {".nan", 4};
        case F_UNREAD:
          return stored;
      }
      return stored;
    }
    case ZARNEL_TAG_BOOL:
      return zrn_num_bool_ci(t.text, t.len) ? zrn_name_view{"true", 4} : zrn_name_view{"false", 5};
    case ZARNEL_TAG_NULL:
      return {"~", 1};
    default:
      return stored;
  }
}
