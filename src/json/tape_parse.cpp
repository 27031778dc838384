// The exported tape parses: the strict one, which records exactly strict
// JSON, and the lenient one, which leaves number grammar unchecked.
#include <cstring>

#include "core/error.h"
#include "core/limits.h"
#include "json/json_lex.h"
#include "json/json_tape.h"

namespace {

int tp_not_json(size_t offset, const char *format) noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, offset, format, offset);
  return ZARNEL_ERR_PARSE;
}

int tp_status(int built) noexcept {
  return built == ZRN_TAPE_BUILT ? ZARNEL_OK : built == ZRN_TAPE_NOMEM ? ZARNEL_ERR_NOMEM : ZARNEL_ERR_PARSE;
}

// The checks every tape parse starts with; ZARNEL_OK when the text may be parsed.
int tp_arguments(const char *data, size_t len, zarnel_tape *tape) noexcept {
  if (!tape || (!data && len)) return ZARNEL_ERR_ARGUMENT;
  std::memset(tape, 0, sizeof *tape);
  return zrn_check_text_length(len);
}

// The scalar root of a lenient text: a literal or a string must be strict
// JSON; anything else is recorded whole as one number run.
int tp_lenient_scalar(const zrn_text_kernels *k, const char *data, size_t len, size_t root,
                      zarnel_tape *tape) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(data);
  size_t end = len;
  while (js_is(p[end - 1], JS_WS)) --end;
  uint8_t type = ZARNEL_TAPE_NUMBER;
  size_t start = root, length = end - root;
  const unsigned char c = p[root];
  bool strict = true;
  if (c == 't' || c == 'f' || c == 'n') {
    length = js_literal_length(c);
    strict = js_literal(p, len, root, js_literal_word(c), length) == 1 && root + length == end;
    type = js_literal_tape_type(c);
  } else if (c == '"') {
    size_t close = 0;
    uint32_t escaped;
    strict = js_string(k, p, len, root, &close, &escaped) && close + 1 == end;
    type = ZARNEL_TAPE_STRING;
    start = root + 1;
    length = close - start;
  }
  if (!strict) return tp_not_json(root, "not strict JSON at byte %zu (lenient tape)");
  if (!zrn_tape_alloc(tape, len, false)) return ZARNEL_ERR_NOMEM;
  tape->types[0] = ZARNEL_TAPE_HEAD;
  tape->starts[0] = tape->lens[0] = 0;
  tape->types[1] = type;
  tape->starts[1] = static_cast<uint32_t>(start);
  tape->lens[1] = static_cast<uint32_t>(length);
  zrn_tape_finish(tape, data, len, 2);
  return ZARNEL_OK;
}

}  // namespace

int zrn_parse_json_tape_with(const zrn_text_kernels *k, const char *data, size_t len,
                             zarnel_tape *tape) noexcept {
  if (int status = tp_arguments(data, len, tape)) return status;
  if (len == 0) return tp_not_json(0, "not strict JSON at byte %zu");
  const auto *p = reinterpret_cast<const unsigned char *>(data);
  const size_t root = js_skip_ws(p, len, 0);
  // The fast builder may have checked UTF-8 while indexing.
  ptrdiff_t fault = ZRN_TAPE_UTF8_UNCHECKED;
  int built = ZRN_TAPE_DECLINED;
  if (root < len && (p[root] == '[' || p[root] == '{'))
    built = zrn_tape_walk_columns_fused(k, data, len, root, tape, &fault);
  // The walk takes scalar roots, and locates the fault of what the fast builder declined.
  if (built == ZRN_TAPE_DECLINED) {
    size_t fail = 0;
    built = zrn_tape_walk(k, data, len, tape, &fail);
    if (built == ZRN_TAPE_DECLINED) return tp_not_json(fail, "not strict JSON at byte %zu");
  }
  if (built != ZRN_TAPE_BUILT) return tp_status(built);
  if (fault == ZRN_TAPE_UTF8_UNCHECKED) fault = k->utf8_fault(data, len, 0);
  if (fault < 0) return ZARNEL_OK;
  zrn_tape_release(tape);
  zrn_error_set(zrn_tls_error(), ZRN_ERR_ENCODING, 0, 0, static_cast<uint64_t>(fault),
                "ill-formed UTF-8 at byte %zu", static_cast<size_t>(fault));
  return ZARNEL_ERR_ENCODING;
}

int zrn_parse_json_tape_lenient_with(const zrn_text_kernels *k, const char *data, size_t len,
                                     zarnel_tape *tape) noexcept {
  if (int status = tp_arguments(data, len, tape)) return status;
  if (len == 0) return tp_not_json(0, "empty document (lenient tape)");
  const auto *p = reinterpret_cast<const unsigned char *>(data);
  const size_t root = js_skip_ws(p, len, 0);
  if (root < len && (p[root] == '[' || p[root] == '{')) {
    // Text outside printable ASCII is parsed strictly: the builder declines
    // it. What else it declines is either no JSON, which the strict parse
    // then locates, or a string or number too long for a word, which the
    // strict parse records in columns.
    const int built = zrn_tape_words_build(k, data, len, root, tape, false,
                                           ZRN_TAPE_DECLINE_HIGH | ZRN_TAPE_DECLINE_DEL, false);
    if (built == ZRN_TAPE_DECLINED) return zrn_parse_json_tape_with(k, data, len, tape);
    return tp_status(built);
  }
  if (k->gate_scan(data, len)) return zrn_parse_json_tape_with(k, data, len, tape);
  if (root == len) return tp_not_json(len, "empty document (lenient tape)");
  return tp_lenient_scalar(k, data, len, root, tape);
}

extern "C" {

ZARNEL_API int zarnel_parse_json_tape(const char *data, size_t len, zarnel_tape *tape) {
  return zrn_parse_json_tape_with(zrn_text_active(), data, len, tape);
}

ZARNEL_API int zarnel_parse_json_tape_lenient(const char *data, size_t len, zarnel_tape *tape) {
  return zrn_parse_json_tape_lenient_with(zrn_text_active(), data, len, tape);
}

}  // extern "C"
