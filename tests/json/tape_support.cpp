/*
 * Builds a JSON tape by a chosen road and turns tapes into plain records that tests can compare.
 * build_tape dispatches to an exported parse or a builder, and records_of then copies the filled
 * columns out. When one road leaves numbers unchecked, numbers_unchecked brings the other side's
 * records to the same types first.
 */
#include "json/tape_support.h"

#include "json/json_lex.h"
#include "json/json_tape.h"
#include "text/kernels.h"

tape_records records_of(zarnel_tape *tape) {
  zarnel_tape_columns(tape);
  tape_records out;
  for (uint64_t i = 0; i < tape->count; ++i) out.push_back({tape->types[i], tape->starts[i], tape->lens[i]});
  return out;
}

// The records are taken by value, so the caller's own list keeps its int and float types.
tape_records numbers_unchecked(tape_records records) {
  for (tape_record &r : records)
    if (r.type == ZARNEL_TAPE_INT || r.type == ZARNEL_TAPE_FLOAT) r.type = ZARNEL_TAPE_NUMBER;
  return records;
}

const char *road_name(tape_road road) {
  switch (road) {
    case tape_road::strict: return "strict";
    case tape_road::lenient: return "lenient";
    case tape_road::walk: return "walk";
    case tape_road::fused_columns: return "fused_columns";
    case tape_road::words_checked: return "words_checked";
    case tape_road::words_numbers: return "words_numbers";
    case tape_road::words_strings: return "words_strings";
    case tape_road::words_unchecked: return "words_unchecked";
  }
  return "?";
}

// Must agree with build_tape: of the word roads, these are the two that pass false as the first
// flag.
bool road_leaves_numbers(tape_road road) {
  return road == tape_road::lenient || road == tape_road::words_strings || road == tape_road::words_unchecked;
}

int build_tape(tape_road road, const char *text, size_t len, zarnel_tape *tape, zrn_tape_reader reader) {
  const zrn_text_kernels *k = zrn_text_active();
  const size_t root = js_skip_ws(reinterpret_cast<const unsigned char *>(text), len, 0);
  size_t fail = 0;
  // The root < len test comes first so that a blank or empty text is never indexed.
  const bool container = root < len && (text[root] == '[' || text[root] == '{');
  // The fused and word roads are handed root as the opening bracket, so a text such as "12" gives
  // -1 before they run.
  if (!container && road != tape_road::strict && road != tape_road::lenient && road != tape_road::walk) return -1;
  switch (road) {
    case tape_road::strict: return zarnel_parse_json_tape(text, len, tape);
    case tape_road::lenient: return zarnel_parse_json_tape_lenient(text, len, tape);
    case tape_road::walk: return zrn_tape_walk(k, text, len, tape, &fail);
    case tape_road::fused_columns: return zrn_tape_walk_columns_fused(k, text, len, root, tape, nullptr, reader);
    case tape_road::words_checked:
      return zrn_tape_walk_lenient_fused(k, text, len, root, tape, true, true, false, reader);
    case tape_road::words_numbers:
      return zrn_tape_walk_lenient_fused(k, text, len, root, tape, true, false, false, reader);
    case tape_road::words_strings:
      return zrn_tape_walk_lenient_fused(k, text, len, root, tape, false, true, false, reader);
    case tape_road::words_unchecked:
      return zrn_tape_walk_lenient_fused(k, text, len, root, tape, false, false, false, reader);
  }
  return -1;
}

// Reading as unsigned char puts UTF-8 bytes at 0x80 and above, where the first test refuses them
// along with DEL. An empty text passes.
bool plain_ascii(const std::string &text) {
  for (unsigned char c : text)
    if (c >= 0x7F || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
  return true;
}
