// Building a node store from the records of a JSON tape. A tape may come
// from the caller, so every record is checked against the tape and its text
// before it is read.
#include "doc/tape_dom.h"

#include "doc/dom.h"
#include "doc/json_nodes.h"
#include "doc/json_store.h"
#include "json/json_tape.h"

namespace {

enum : int { td_failed = -1, td_ok = 0 };

struct td_run {
  zrn_dom_builder *b;
  const zarnel_tape *tape;
  uint32_t opens[ZRN_NESTING_MAX + 1];  // the open record of each level
  bool root_done;
};

int td_scalar(td_run &r, uint8_t type, const char *text, uint32_t len) noexcept {
  zrn_dom *s = &r.b->store;
  uint8_t tag;
  if (type != ZARNEL_TAPE_NUMBER) {
    tag = zrn_json_scalar_tag(type);
  } else {
    size_t pos = 0;
    uint32_t is_float = 0;
    if (!zrn_json_number_shape(text, len, &pos, &is_float) || pos != len) return td_failed;
    tag = is_float ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_INT;
  }
  zrn_span value;
  if (dom_text_span(s, text, len, true, &value) < 0) return td_failed;
  return zrn_json_place_scalar(r.b, false, tag, value) ? td_ok : td_failed;
}

int td_string(td_run &r, uint64_t start, uint32_t len) noexcept {
  zrn_dom *s = &r.b->store;
  const char *text = r.tape->text;
  zrn_span value;
  if (zrn_json_string_span(s, text + start, len, &value) != 1) return td_failed;
  return zrn_json_place_scalar(r.b, true, ZARNEL_TAG_STR, value) ? td_ok : td_failed;
}

int td_open(td_run &r, uint64_t i, uint8_t type) noexcept {
  zrn_dom_builder *b = r.b;
  if (b->stack_depth >= ZRN_NESTING_MAX || !zrn_json_place_open(b, type)) return td_failed;
  r.opens[b->stack_depth] = static_cast<uint32_t>(i);
  return td_ok;
}

// A close must answer the open record of its level, and a mapping must not
// close on a key without its value.
int td_close(td_run &r, uint64_t i) noexcept {
  zrn_dom_builder *b = r.b;
  const int32_t d = b->stack_depth;
  if (d == 0 || r.tape->starts[i] != r.opens[d] || r.tape->starts[r.opens[d]] != i) return td_failed;
  if (b->slot[d] == DOM_SLOT_VALUE) return td_failed;
  b->stack_depth = d - 1;
  return td_ok;
}

int td_record(td_run &r, uint64_t i) noexcept {
  const zarnel_tape *tape = r.tape;
  const uint8_t type = tape->types[i];
  if (type == ZARNEL_TAPE_HEAD) return i == 0 ? td_ok : td_failed;
  // One document: nothing follows its root.
  if (r.root_done) return td_failed;
  int result;
  if (type == ZARNEL_TAPE_END) {
    result = td_close(r, i);
  } else if (type == ZARNEL_TAPE_ARRAY || type == ZARNEL_TAPE_OBJECT) {
    // An open record points at its close, which the close checks.
    if (tape->starts[i] <= i || tape->starts[i] >= tape->count) return td_failed;
    result = td_open(r, i, type);
  } else if (type > ZARNEL_TAPE_NUMBER) {
    return td_failed;
  } else {
    const uint64_t start = tape->starts[i], len = tape->lens[i];
    if (start + len > tape->text_len) return td_failed;
    result = type == ZARNEL_TAPE_STRING ? td_string(r, start, static_cast<uint32_t>(len))
                                        : td_scalar(r, type, tape->text + start, static_cast<uint32_t>(len));
  }
  r.root_done = r.b->stack_depth == 0;
  return result;
}

}  // namespace

zrn_dom *zrn_dom_from_tape(zarnel_tape *tape, const zrn_allocator *alloc) noexcept {
  if (!tape || !tape->text || !zrn_tape_columns_ready(tape)) return nullptr;
  // Text offsets of the store are 31-bit.
  if (tape->text_len > ZRN_TEXT_LIMIT) return nullptr;
  zrn_dom_builder builder;
  if (zrn_dom_builder_init(&builder, alloc) < 0) return nullptr;
  zrn_dom *s = &builder.store;
  s->source = tape->text;
  s->source_len = tape->text_len;
  s->input_len = tape->text_len;
  // Every record but the head and the closes is one node.
  zrn_dom_reserve(s, tape->count, 0);
  td_run run{&builder, tape, {}, false};
  for (uint64_t i = 0; i < tape->count; ++i) {
    if (td_record(run, i) != td_ok) {
      zrn_dom_builder_abandon(&builder);
      return nullptr;
    }
  }
  if (builder.stack_depth != 0) {
    zrn_dom_builder_abandon(&builder);
    return nullptr;
  }
  // The budget bounds what the tape could make the build do; later edits are the caller's to size.
  s->input_len = 0;
  return zrn_dom_builder_finish(&builder);
}
