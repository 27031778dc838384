// Syntax errors that name the mistake, say what was expected and where the
// construct it belongs to began. They are made where parsing already failed,
// so the text is read again freely here.
#include <cstdio>

#include "engine/chartype.h"
#include "engine/engine.h"

namespace {

// The quoted scalar opening at i (a quote at the start of a token) skipped:
// the offset past its closing quote, or the end of the text.
uint64_t skip_quoted(const zrn_engine *e, uint64_t i) noexcept {
  const char q = e->cur.text[i];
  for (++i; i < e->cur.size; ++i) {
    const char c = e->cur.text[i];
    if (q == '"' && c == '\\') {
      ++i;
    } else if (c == q) {
      if (q == '\'' && i + 1 < e->cur.size && e->cur.text[i + 1] == '\'') {
        ++i;
        continue;
      }
      return i + 1;
    }
  }
  return e->cur.size;
}

bool starts_token(const zrn_engine *e, uint64_t i) noexcept {
  if (i == 0) return true;
  const unsigned char c = e_byte_at(e, i - 1);
  return zrn_ct(c, ZRN_CT_BLANK | ZRN_CT_BREAK) || c == '[' || c == '{' || c == ',' || c == ':';
}

// Walks the brackets from the one at open to the end of the text, quoted
// scalars and comments skipped. Gives the depth at the end (0 when the
// collection closes) and, for want_depth > 0, the last bracket that raised
// the depth to want_depth.
uint32_t walk_brackets(const zrn_engine *e, uint64_t open, uint32_t want_depth, uint64_t *raised) noexcept {
  uint32_t depth = 0;
  for (uint64_t i = open; i < e->cur.size;) {
    const char c = e->cur.text[i];
    if ((c == '"' || c == '\'') && starts_token(e, i)) {
      i = skip_quoted(e, i);
      continue;
    }
    if (c == '#' && starts_token(e, i)) {
      while (i < e->cur.size && !zrn_is_break(e_byte_at(e, i))) ++i;
      continue;
    }
    if (c == '[' || c == '{') {
      if (++depth == want_depth) *raised = i;
    } else if ((c == ']' || c == '}') && --depth == 0) {
      return 0;
    }
    ++i;
  }
  return depth;
}

// The first ':' with no blank after it on the line from i, or the end of the text.
uint64_t glued_colon(const zrn_engine *e, uint64_t i) noexcept {
  for (; i + 1 < e->cur.size && !zrn_is_break(e_byte_at(e, i)); ++i)
    if (e->cur.text[i] == ':' && !zrn_ct(e_byte_at(e, i + 1), ZRN_CT_BLANK | ZRN_CT_BREAK)) return i;
  return e->cur.size;
}

const char *flow_kind(char bracket) noexcept {
  return bracket == '{' ? "flow mapping" : "flow sequence";
}

}  // namespace

int e_fail_began(zrn_engine *e, unsigned code, uint64_t offset, const char *problem, const char *origin,
                 uint64_t began, const char *hint) noexcept {
  uint32_t began_line = 0, began_column = 0;
  e_position(e, began, &began_line, &began_column);
  uint32_t line = 0, column = 0;
  e_position(e, offset, &line, &column);
  zrn_error_set(&e->error, code, line, column, offset, "%s (%s %u:%u)%s%s", problem, origin, began_line,
                began_column, hint ? "; " : "", hint ? hint : "");
  return ZRN_FAIL;
}

int e_fail_value_colon(zrn_engine *e, uint64_t colon, uint64_t value, bool plain) noexcept {
  return e_fail_began(e, ZRN_ERR_STATE, colon, "mapping value not allowed here", "the value began at", value,
                      plain ? "a plain value on its key's line cannot hold ': ', quote it" : nullptr);
}

int e_fail_after_quoted(zrn_engine *e, uint64_t open, bool value) noexcept {
  if (value && e_colon_at(e, e->cur.pos)) return e_fail_value_colon(e, e->cur.pos, open, false);
  const bool single = e->cur.text[open] == '\'';
  return e_fail_began(e, ZRN_ERR_STATE, e->cur.pos, "unexpected text after a quoted scalar", "opened at", open,
                      single ? "expected the end of the line; a quote inside single quotes is written ''"
                             : "expected the end of the line; a quote inside double quotes is written \\\"");
}

int e_fail_after_flow(zrn_engine *e, uint64_t open) noexcept {
  const char *problem = e->cur.text[open] == '{' ? "unexpected text after a flow mapping"
                                                 : "unexpected text after a flow sequence";
  // "{{ name }}" read as YAML is a flow mapping in a flow mapping: a template
  // of a text generator, which the value must quote to hold.
  const bool braces = e->cur.text[open] == '{' && open + 1 < e->cur.size && e->cur.text[open + 1] == '{';
  return e_fail_began(e, ZRN_ERR_STATE, e->cur.pos, problem, "opened at", open,
                      braces ? "a value holding a template {{ ... }} must be quoted"
                             : "expected the end of the line or a comment");
}

int e_fail_key_in_plain(zrn_engine *e, uint64_t key, uint64_t value) noexcept {
  const bool in_map = e->depth > 0 && e->stack[e->depth - 1].is_map;
  if (!in_map) {
    // "key:value" meant as a pair is a plain scalar, which the next key cannot go on.
    const uint64_t glued = glued_colon(e, value);
    if (glued < e->cur.size) {
      uint32_t line = 0, column = 0;
      e_position(e, glued, &line, &column);
      char hint[80];
      std::snprintf(hint, sizeof hint, "a ':' makes a key only with a blank after it, unlike the one at %u:%u",
                    line, column);
      return e_fail_began(e, ZRN_ERR_STATE, key, "implicit key on a continuation line of a plain scalar",
                          "it began at", value, hint);
    }
    return e_fail_began(e, ZRN_ERR_STATE, key, "implicit key on a continuation line of a plain scalar",
                        "it began at", value, "expected the scalar to go on, or the key to be quoted");
  }
  char hint[64];
  std::snprintf(hint, sizeof hint, "expected it at column %u, or the value to go on",
                static_cast<unsigned>(e->stack[e->depth - 1].indent + 1));
  return e_fail_began(e, ZRN_ERR_STATE, key, "mapping key indented more than the keys of its mapping",
                      "the value before it began at", value, hint);
}

int e_flow_failed(zrn_engine *e, uint64_t open) noexcept {
  const zrn_error &err = e->error;
  // The end of the text inside the collection, or a line back at the
  // block's column: both where a bracket was left open.
  const bool at_end = err.code == ZRN_ERR_STATE && err.offset >= e->cur.size;
  const bool at_floor = err.code == ZRN_ERR_INDENT && e->floor_check;
  if (!at_end && !at_floor) return ZRN_FAIL;
  uint64_t unused = 0;
  const uint32_t depth = walk_brackets(e, open, 0, &unused);
  if (depth == 0) return ZRN_FAIL;
  uint64_t innermost = open;
  walk_brackets(e, open, depth, &innermost);
  const char bracket = e->cur.text[innermost];
  const char *problem = bracket == '{' ? "flow mapping not closed" : "flow sequence not closed";
  return e_fail_began(e, err.code, innermost, problem, "opened at", innermost,
                      bracket == '{' ? "expected '}'" : "expected ']'");
}

int e_fail_flow_closer(zrn_engine *e, uint64_t open) noexcept {
  const char bracket = e->cur.text[open];
  char problem[48];
  std::snprintf(problem, sizeof problem, "'%c' cannot close a %s", e->cur.text[e->cur.pos], flow_kind(bracket));
  return e_fail_began(e, ZRN_ERR_STATE, e->cur.pos, problem, "opened at", open,
                      bracket == '{' ? "expected '}'" : "expected ']'");
}

int e_fail_indicator(zrn_engine *e, uint64_t at, bool in_flow) noexcept {
  char message[112];
  std::snprintf(message, sizeof message, "'%c' cannot start a plain scalar%s", e->cur.text[at],
                in_flow ? " in a flow collection; quote the entry (a template too)" : "; quote the value");
  return e_fail_message(e, ZRN_ERR_STATE, at, message);
}

int e_fail_second_root(zrn_engine *e, uint64_t at) noexcept {
  // "-item" at a sequence's column reads as a plain scalar after the sequence.
  if (e->cur.text[at] == '-' && !zrn_is_blank_or_end(e->cur.text, e->cur.size, at + 1))
    return e_fail_message(e, ZRN_ERR_STATE, at, "a sequence entry needs a blank after its '-'");
  return e_fail_message(e, ZRN_ERR_STATE, at,
                        "content after the document's root node ended; expected '---' before another document");
}

int e_fail_flow_comma(zrn_engine *e, uint64_t open) noexcept {
  char problem[48];
  std::snprintf(problem, sizeof problem, "missing ',' between entries of a %s", flow_kind(e->cur.text[open]));
  return e_fail_began(e, ZRN_ERR_STATE, e->cur.pos, problem, "opened at", open, nullptr);
}
