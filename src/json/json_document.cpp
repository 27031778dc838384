// The strict whole-document validator.
#include "json/json_lex.h"
#include "json/json_scan.h"

namespace {

// States in which the open collection may close: just opened, or after a value.
constexpr bool k_jd_close_ok[] = {true, false, true, false, false, true};

// The constant false lets callers record the offset and leave in one return statement.
bool jd_fail(size_t *fail, size_t at) noexcept {
  *fail = at;
  return false;
}

// After the outermost value only whitespace may follow.
bool jd_rest_is_ws(const unsigned char *p, size_t len, size_t i, size_t *fail) noexcept {
  i = js_skip_ws(p, len, i);
  return i == len || jd_fail(fail, i);
}

// Walks the text without recursion, one token per turn: kinds holds what each open level is,
// states what that level expects next.
bool jd_validate(const zrn_text_kernels *kernels, const unsigned char *p, size_t len, size_t *fail) noexcept {
  // Level 0 is a sentinel standing for the document itself, which takes one value.
  uint8_t kinds[ZRN_JSON_DEPTH_MAX + 1];
  uint8_t states[ZRN_JSON_DEPTH_MAX + 1];
  kinds[0] = ZRN_JW_ARRAY;
  states[0] = ZRN_JW_VALUE;
  int depth = 0;
  size_t i = 0;
  for (;;) {
    i = js_skip_ws(p, len, i);
    // Running out here is an error even for empty text, since a complete document returns from
    // inside the loop.
    if (i == len) return jd_fail(fail, len);
    const size_t t = i;
    const unsigned char ch = p[i];
    const uint8_t state = states[depth];

    if (ch == ']' || ch == '}') {
      uint8_t kind = ch == '}' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
      // The sentinel counts as an array, so the depth test must turn away a stray ']'. In "[1,]"
      // the comma has left the state at ZRN_JW_VALUE, which may not close.
      if (depth == 0 || kinds[depth] != kind || !k_jd_close_ok[state]) return jd_fail(fail, t);
      --depth;
      ++i;
      if (depth == 0) return jd_rest_is_ws(p, len, i, fail);
      // The collection just closed was itself a value of its parent.
      states[depth] = ZRN_JW_AFTER;
      continue;
    }
    if (state == ZRN_JW_AFTER) {
      if (ch != ',') return jd_fail(fail, t);
      // An object goes to ZRN_JW_KEY, not back to ZRN_JW_OBJECT_FIRST, so a '}' right after the
      // comma fails.
      states[depth] = kinds[depth] == ZRN_JW_OBJECT ? ZRN_JW_KEY : ZRN_JW_VALUE;
      ++i;
      continue;
    }
    if (state == ZRN_JW_COLON) {
      if (ch != ':') return jd_fail(fail, t);
      states[depth] = ZRN_JW_VALUE;
      ++i;
      continue;
    }

    // Only objects are ever in these two states.
    const bool key = state == ZRN_JW_OBJECT_FIRST || state == ZRN_JW_KEY;
    switch (ch) {
      case '[':
      case '{':
        // The deepest level is the last slot of both arrays, so this check must come before the
        // increment.
        if (depth == ZRN_JSON_DEPTH_MAX || key) return jd_fail(fail, t);
        ++depth;
        kinds[depth] = ch == '{' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
        states[depth] = ch == '{' ? ZRN_JW_OBJECT_FIRST : ZRN_JW_ARRAY_FIRST;
        ++i;
        continue;
      case '"': {
        size_t close;
        uint32_t escaped;
        if (!js_string(kernels, p, len, i, &close, &escaped)) return jd_fail(fail, t);
        i = close + 1;
        break;
      }
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        js_number_facts facts;
        if (!js_number<false>(p, len, i, &facts)) return jd_fail(fail, t);
        i = facts.end;
        // A well-formed number in a key's place is reported past its end: "{12:3}" fails at 3, not
        // 1.
        if (key) return jd_fail(fail, i);
        break;
      }
      case 'f':
      case 'n':
      case 't': {
        size_t n = js_literal_length(ch);
        int matched = js_literal(p, len, i, js_literal_word(ch), n);
        if (matched == 0) return jd_fail(fail, t);
        i += n;
        // Like a number, a literal used as a key fails past its end: "{true:1}" gives 5.
        if (matched < 0 || key) return jd_fail(fail, i);
        break;
      }
      default:
        return jd_fail(fail, t);
    }
    // A scalar at level 0 is the whole document, so only whitespace may follow.
    if (depth == 0) return jd_rest_is_ws(p, len, i, fail);
    states[depth] = key ? ZRN_JW_COLON : ZRN_JW_AFTER;
  }
}

}  // namespace

// Returns 1 for a valid document, else 0. The offset is optional and stays 0 on success and for
// null text, so only the return value tells the outcome.
int zrn_json_document_with(const zrn_text_kernels *kernels, const char *text, size_t len,
                           size_t *err_pos) noexcept {
  if (err_pos) *err_pos = 0;
  if (!text) return 0;
  size_t fail = 0;
  if (jd_validate(kernels, reinterpret_cast<const unsigned char *>(text), len, &fail)) return 1;
  if (err_pos) *err_pos = fail;
  return 0;
}

extern "C" {

ZARNEL_API int zrn_json_document(const char *text, size_t len, size_t *err_pos) {
  return zrn_json_document_with(zrn_text_active(), text, len, err_pos);
}

}  // extern "C"
