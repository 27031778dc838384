// The JSON visitor: strict JSON read in one pass, each value called back as
// it is read, nothing built. Strings without escapes are handed over in place.
#include <cstdlib>

#include "core/error.h"
#include "core/limits.h"
#include "extract/visit.h"
#include "text/utf8_validate.h"
#include "vozarezaz.h"

namespace {

constexpr uint32_t k_depth_max = ZRN_NESTING_MAX;
constexpr uint32_t k_first_scratch = 64;

// Why a read stopped early.
enum : int { k_ok = 0, k_stopped = -1, k_invalid = -2, k_nomem = -3 };

struct zrn_json_visit {
  const char *text;
  size_t len;
  size_t pos;
  const zarnel_visitor *vis;
  void *user;
  char *scratch;  // decoded strings with escapes
  uint32_t scratch_cap;
  uint32_t depth;
  bool is_map[k_depth_max];
};

template <typename... A>
int call(int (*fn)(void *, A...), void *user, A... args) noexcept {
  return zrn_visit_call(fn, user, args...) ? k_stopped : k_ok;
}

bool skip_blanks(zrn_json_visit *v) noexcept {
  while (v->pos < v->len) {
    const char c = v->text[v->pos];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return true;
    ++v->pos;
  }
  return false;
}

// The string at pos, decoded when it has escapes, to on_key (when key is set
// and the slot too) or on_string.
int jv_string(zrn_json_visit *v, bool key) noexcept {
  const size_t start = v->pos + 1;
  size_t end;
  uint32_t escaped;
  if (!zrn_json_string(v->text, v->len, &v->pos, &end, &escaped)) return k_invalid;
  const char *text = v->text + start;
  size_t len = end - start;
  if (escaped) {
    // Decoding never lengthens a string; texts are under 2^31 bytes.
    if (len > v->scratch_cap) {
      uint32_t cap = v->scratch_cap ? v->scratch_cap : k_first_scratch;
      while (cap < len) cap *= 2;
      void *grown = std::realloc(v->scratch, cap);
      if (!grown) return k_nomem;
      v->scratch = static_cast<char *>(grown);
      v->scratch_cap = cap;
    }
    unsigned decoded = 0;
    if (zrn_finish_double_into(v->text, static_cast<unsigned>(start), static_cast<unsigned>(end), v->scratch,
                               v->scratch_cap, &decoded) != ZARNEL_OK)
      return k_invalid;
    text = v->scratch;
    len = decoded;
  }
  const zarnel_visitor *vis = v->vis;
  if (key && vis->on_key) return call(vis->on_key, v->user, text, len);
  return call(vis->on_string, v->user, text, len);
}

// A number at pos: integers that fit int64_t to on_int, every other number
// (fractions, exponents, longer integers) to on_float as its correctly
// rounded double.
int jv_number(zrn_json_visit *v) noexcept {
  uint32_t kind;
  int64_t i = 0;
  double d = 0;
  if (!zrn_json_number_scan(v->text, v->len, &v->pos, &kind, &i, &d)) return k_invalid;
  if (kind == ZRN_JSON_NUM_INT) return call(v->vis->on_int, v->user, i);
  return call(v->vis->on_float, v->user, d);
}

int jv_literal(zrn_json_visit *v) noexcept {
  const zarnel_visitor *vis = v->vis;
  switch (v->text[v->pos]) {
    case 't':
      return zrn_json_literal(v->text, v->len, &v->pos, "true") ? call(vis->on_bool, v->user, 1) : k_invalid;
    case 'f':
      return zrn_json_literal(v->text, v->len, &v->pos, "false") ? call(vis->on_bool, v->user, 0) : k_invalid;
    case 'n':
      return zrn_json_literal(v->text, v->len, &v->pos, "null") ? call(vis->on_null, v->user) : k_invalid;
    default:
      return k_invalid;
  }
}

// Closes the innermost container.
int jv_close(zrn_json_visit *v) noexcept {
  ++v->pos;
  const bool map = v->is_map[--v->depth];
  return map ? call(v->vis->on_map_end, v->user) : call(v->vis->on_seq_end, v->user);
}

// Opens a container at pos; *empty tells whether it closed at once.
int jv_container(zrn_json_visit *v, bool *empty) noexcept {
  if (v->depth == k_depth_max) return k_invalid;
  const bool map = v->text[v->pos++] == '{';
  v->is_map[v->depth++] = map;
  if (int r = map ? call(v->vis->on_map_start, v->user) : call(v->vis->on_seq_start, v->user)) return r;
  if (!skip_blanks(v)) return k_invalid;
  *empty = v->text[v->pos] == (map ? '}' : ']');
  return *empty ? jv_close(v) : k_ok;
}

// A key, its colon and the blanks up to its value.
int jv_key(zrn_json_visit *v) noexcept {
  if (!skip_blanks(v) || v->text[v->pos] != '"') return k_invalid;
  if (int r = jv_string(v, true)) return r;
  if (!skip_blanks(v) || v->text[v->pos] != ':') return k_invalid;
  ++v->pos;
  return k_ok;
}

// One value, nested values included, without recursion: after each value
// the innermost open container says what may follow.
int jv_value(zrn_json_visit *v) noexcept {
  for (;;) {
    if (!skip_blanks(v)) return k_invalid;
    const char c = v->text[v->pos];
    int r;
    bool opened = false, empty = false;
    if (c == '[' || c == '{') {
      r = jv_container(v, &empty);
      opened = !empty;
    } else if (c == '"') {
      r = jv_string(v, false);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      r = jv_number(v);
    } else {
      r = jv_literal(v);
    }
    if (r) return r;
    if (opened) {
      if (v->is_map[v->depth - 1] && (r = jv_key(v))) return r;
      continue;
    }
    // After a value: a comma goes on, a closing bracket closes, until the root is done.
    for (;;) {
      if (v->depth == 0) return k_ok;
      if (!skip_blanks(v)) return k_invalid;
      const bool map = v->is_map[v->depth - 1];
      const char next = v->text[v->pos];
      if (next == ',') {
        ++v->pos;
        if (map && (r = jv_key(v))) return r;
        break;
      }
      if (next != (map ? '}' : ']')) return k_invalid;
      if ((r = jv_close(v))) return r;
    }
  }
}

}  // namespace

extern "C" ZARNEL_API int zarnel_visit_json(const char *data, size_t len, const zarnel_visitor *visitor,
                                            void *user) {
  if (!visitor || (!data && len)) return ZARNEL_ERR_ARGUMENT;
  if (zrn_check_text_length(len) != ZARNEL_OK) return ZARNEL_ERR_ARGUMENT;
  uint64_t bad = 0;
  if (!zrn_utf8_validate(data, len, &bad, 0)) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_ENCODING, 0, 0, bad, "ill-formed UTF-8 at byte %zu",
                  static_cast<size_t>(bad));
    return ZARNEL_ERR_ENCODING;
  }
  auto *v = static_cast<zrn_json_visit *>(std::malloc(sizeof(zrn_json_visit)));
  if (!v) return ZARNEL_ERR_NOMEM;
  *v = zrn_json_visit{data ? data : "", len, 0, visitor, user, nullptr, 0, 0, {}};
  int r = jv_value(v);
  if (r == k_ok && skip_blanks(v)) r = k_invalid;
  std::free(v->scratch);
  std::free(v);
  switch (r) {
    case k_ok:
      return ZARNEL_OK;
    case k_stopped:
      return ZARNEL_ERR_ABORTED;
    case k_nomem:
      return ZARNEL_ERR_NOMEM;
    default:
      return ZARNEL_ERR_PARSE;
  }
}
