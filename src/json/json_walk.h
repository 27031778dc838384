// The structural walker: one JSON token at a time over a JSON-shaped
// collection, for readers that fall back to a general parser when it stops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/json_lex.h"

// The walker's state, owned by the caller. zrn_json_walk_begin prepares it
// for a collection whose opening bracket is at some offset s; the fields can
// also be set by hand: pos = s + 1, root_end = long_key = saw_tab = 0,
// breaks = line_start = 0, min_indent = UINT32_MAX, depth = 1, kinds[0] and
// states[0] for the bracket.
struct zrn_json_walker {
  const char *data;
  size_t len;
  int32_t depth_limit;  // a collection opens only while depth is below it
  size_t pos;           // next byte to examine; where the walk stopped after a 2
  size_t root_end;      // offset of the walked collection's closing bracket, once closed
  uint32_t long_key;    // a string key spans more than ZRN_KEY_LENGTH_MAX bytes, quotes included
  uint32_t saw_tab;     // the walk stopped at a tab between tokens
  int32_t strict_keys;  // nonzero: object keys must be strings
  uint32_t values;      // nonzero (the default): numbers get num_kind, ival and dval
  // Line breaks passed since the walk began, and the offset just past the
  // last of them (0 before the first): no token spans a break, so after a
  // step they place the token delivered.
  uint32_t breaks;
  size_t line_start;
  // Fewest spaces before the first byte of a line after a break, lines of
  // spaces alone aside; UINT32_MAX while there is none.
  uint32_t min_indent;
  uint8_t kinds[256];   // per open level: ZRN_JW_ARRAY or ZRN_JW_OBJECT
  uint8_t states[256];  // per open level: a ZRN_JW_* parse state
  int32_t depth;        // open collections, the walked one included; 0 once it closed
};

// Filled by each step; every field not named for the token's type is zero.
struct zrn_json_token {
  size_t start;        // first byte (a string's opening quote)
  size_t end;          // just past the token (past a string's closing quote)
  unsigned char type;  // '[' '{' opened, ']' '}' closed, '"' string, '#' number, 'a' literal
  uint32_t escaped;    // string: holds escape sequences
  uint32_t is_float;   // number: kind is ZRN_JSON_NUM_FLOAT
  uint32_t num_kind;   // number: a ZRN_JSON_NUM_* kind
  int64_t ival;        // number of kind ZRN_JSON_NUM_INT
  double dval;         // number of the other kinds, always converted
};

// Prepares w for the collection whose '[' or '{' is at data[start]. False,
// with w untouched, when no bracket is there.
bool zrn_json_walk_begin(zrn_json_walker *w, const char *data, size_t len, size_t start, int32_t depth_limit,
                         int32_t strict_keys) noexcept;

// One step. Returns 0 when a token was delivered, 1 when the walked
// collection closed (the token is its closing bracket, root_end is set and
// pos is past it), 2 when the walker stops: at a tab (saw_tab set), at the end
// of the text, at a limit or at any syntax it does not accept. No token is
// delivered for the opening bracket of the walked collection.
//
// Keys and values are never mis-paired: in an object, tokens alternate
// key, value. A collection in key position stops the walker whatever
// strict_keys says. A string key is always accepted. With strict_keys clear, a
// number or literal is also accepted as the first key of an object when the
// ':' that follows it (after optional spaces and line breaks) is itself
// followed by a blank or the end, as a YAML plain key needs; a number or
// literal as any later key stops the walker. With strict_keys set every
// non-string key stops it.
//
// Numbers follow zrn_json_number_scan: dval is always delivered for the
// kinds FLOAT and BIG, whatever the text's length. A caller that only needs
// the shape of numbers clears `values` after zrn_json_walk_begin: numbers are
// then checked without conversion and only is_float is set (num_kind, ival and
// dval stay 0).
//
// Once a call has returned 1 (depth is then 0) or 2, further calls return 2
// and change nothing but the token, which they zero; so depth == 0 tells a
// finished walk from a stopped one at any time.
int zrn_json_walk_next(zrn_json_walker *w, zrn_json_token *token) noexcept;
