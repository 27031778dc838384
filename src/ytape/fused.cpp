// The fused recorder: a block document whose root is a mapping of plain
// keys, one-line plain and quoted values, literal scalars, nested mappings,
// sequences of plain entries, anchors and aliases to anchored collections,
// recorded line by line without the engine. Anything else, and anything the
// engine might read otherwise or refuse, makes it give up: the tape is then
// as it was and the engine parses the text.
#include <cstring>

#include "core/alloc.h"
#include "ytape/fused_lines.h"
#include "ytape/fused_literal.h"
#include "ytape/fused_plain.h"
#include "ytape/fused_quoted.h"
#include "ytape/fused_record.h"

namespace fused {
namespace {

constexpr uint64_t k_event = uint64_t{ZRN_YT_EVENT} << ZRN_YT_KIND_SHIFT;

bool is_entry(const char *x, const line &ln) noexcept {
  return x[ln.first] == '-' && (ln.first + 1 == ln.end || is_blank(x[ln.first + 1]));
}

bool is_marker(const char *x, const line &ln) noexcept {
  return ln.column == 0 && ln.end - ln.first >= 3 &&
         (std::memcmp(x + ln.first, "---", 3) == 0 || std::memcmp(x + ln.first, "...", 3) == 0);
}

bool close_level(run &r) noexcept {
  const level &l = r.levels[r.top--];
  if (l.own_anchor) r.collection_flags[l.own_anchor - 1] = 1;
  return !l.opened || end(r, l.is_seq ? ZARNEL_EVENT_SEQUENCE_END : ZARNEL_EVENT_MAPPING_END, l.own_anchor != 0);
}

bool push(run &r, uint32_t column, bool is_seq, uint32_t anchor) noexcept {
  if (r.top + 1 >= k_levels_max) return false;
  level &l = r.levels[++r.top];
  l = level{};
  l.column = column;
  l.is_seq = is_seq;
  l.own_anchor = anchor;
  l.anchored_first = anchor != 0;
  return true;
}

// The line after a pending key decides its value: a nested mapping or
// sequence, or nothing (a null) when the next key stands beside it.
bool resolve_pending(run &r, const line &ln, bool entry) noexcept {
  level &l = r.levels[r.top];
  const uint32_t anchor = l.value_anchor;
  const uint64_t anchor_at = l.value_anchor_at, anchor_len = l.value_anchor_len;
  l.pending = 0;
  l.value_anchor = 0;
  // An entry whose value is on the lines below: a collection deeper than its dash.
  if (l.is_seq) {
    if (ln.column <= l.column || !push(r, ln.column, entry, 0)) return false;
    if (!entry) return true;  // opened by its first key
    r.levels[r.top].opened = 1;
    return start(r, ZARNEL_EVENT_SEQUENCE_START, 0, 0, 0);
  }
  if (entry && ln.column >= l.column) {
    // An anchored sequence beside its key is read by the engine another way.
    if (ln.column == l.column && anchor) return false;
    if (!push(r, ln.column, true, anchor)) return false;
    r.levels[r.top].opened = 1;
    return start(r, ZARNEL_EVENT_SEQUENCE_START, anchor, anchor_at, anchor_len);
  }
  if (!entry && ln.column > l.column) {
    if (!push(r, ln.column, false, anchor)) return false;
    if (!anchor) return true;  // opened by its first key
    r.levels[r.top].opened = 1;
    return start(r, ZARNEL_EVENT_MAPPING_START, anchor, anchor_at, anchor_len);
  }
  if (entry || ln.column != l.column || anchor) return false;
  return put(r, head(ZRN_YT_SCALAR, k_plain_bits | ZARNEL_TAG_NULL)) && put(r, yt_short_ref(l.null_at, 0));
}

// Closes the levels the line leaves; true when the line then continues the
// innermost level as its kind of line.
bool place(run &r, const line &ln, bool entry) noexcept {
  if (r.levels[r.top].pending) return resolve_pending(r, ln, entry);
  while (r.top > 0) {
    const level &l = r.levels[r.top];
    const bool keep = l.is_seq ? ln.column > l.column || (ln.column == l.column && entry) : ln.column >= l.column;
    if (keep) break;
    if (!close_level(r)) return false;
  }
  const level &l = r.levels[r.top];
  return ln.column == l.column && entry == (l.is_seq != 0);
}

bool new_anchor(run &r, uint64_t at, uint64_t end, uint32_t *id) noexcept {
  if (!r.collection_flags) {
    r.collection_flags = static_cast<uint8_t *>(zrn_alloc(&zrn_system_allocator, k_anchor_ids_max));
    if (!r.collection_flags) return false;
    std::memset(r.collection_flags, 0, k_anchor_ids_max);
    if (!zrn_nametab_init(&r.anchors, &zrn_system_allocator, ZRN_NAMETAB_INITIAL_SLOTS)) return false;
  }
  if (r.anchor_count >= k_anchor_ids_max) return false;
  *id = ++r.anchor_count;
  // A name defined again names the newest node from here on.
  return zrn_nametab_set(&r.anchors, r.text + at, static_cast<unsigned>(end - at), *id) != 0;
}

// The id of the collection an alias names; 0 when the recorder does not take it.
uint32_t alias_target(const run &r, uint64_t at, uint64_t end) noexcept {
  if (!r.collection_flags) return 0;
  const int64_t id = zrn_nametab_get(&r.anchors, r.text + at, static_cast<unsigned>(end - at));
  return id > 0 && id <= k_anchor_ids_max && r.collection_flags[id - 1] ? static_cast<uint32_t>(id) : 0;
}

// The key of a mapping: its open record when it is the first, else a key
// scalar. A quoted key has no open record: its mapping starts on its own.
bool key_record(run &r, level &l, uint64_t key, uint64_t key_end, bool quoted) noexcept {
  if (quoted) {
    if (!l.opened && !start(r, ZARNEL_EVENT_MAPPING_START, 0, 0, 0)) return false;
    l.opened = 1;
    return put(r, head(ZRN_YT_SCALAR, k_quoted_key_bits)) && put(r, ref(key, key_end));
  }
  if (l.opened) return plain(r, key, key_end);
  l.opened = 1;
  return open(r, key, key_end);
}

// An empty flow collection, "[]" or "{}", that ends its line: recorded as
// the tape sink records it, for the store's flow builder to take.
bool empty_flow(run &r, const char *x, uint64_t at, uint64_t end) noexcept {
  const char close = x[at] == '[' ? ']' : '}';
  if (at + 1 >= end || x[at + 1] != close || !rest_is_comment(x, at + 2, end) || !room(r, false) ||
      r.size > UINT32_MAX)
    return false;
  r.t->flow_limit = r.depth_limit;
  return put(r, head(ZRN_YT_FLOW, 0)) && put(r, (r.size << 32) | at);
}

// Where the key of a key line ends and its colon stands; false when the
// line does not start with a plain key or a double-quoted one without
// escapes right before its colon, followed by a blank or the line's end.
bool key_bounds(const char *x, const line &ln, uint64_t *key, uint64_t *key_end, uint64_t *colon,
                bool *quoted) noexcept {
  const uint64_t eol = ln.end;
  *key = ln.first;
  *quoted = x[*key] == '"';
  if (*quoted) {
    bool simple;
    const uint64_t close = quote_close(x, *key, eol, &simple);
    *colon = close + 1;
    // The whole key, quotes included, stays well inside the length the engine allows.
    if (!close || !simple || *colon >= eol || x[*colon] != ':' || (*colon + 1 < eol && !is_blank(x[*colon + 1])) ||
        *colon - *key > k_quoted_key_max)
      return false;
    *key_end = close;
    ++*key;
    return true;
  }
  if (!plain_start_ok(x, *key, eol) || x[*key] == '-') return false;
  for (*colon = *key;; ++*colon) {
    *colon = next_of<':', '#', '\t'>(x, *colon, eol);
    if (*colon == eol || x[*colon] != ':') return false;
    if (*colon + 1 == eol || is_blank(x[*colon + 1])) break;
  }
  *key_end = *colon;
  while (x[*key_end - 1] == ' ') --*key_end;
  return *key_end - *key <= ZRN_KEY_LENGTH_MAX;
}

// The scalar record of the quoted scalar between at and close: a string by
// its style, its text in the source or decoded into the run's pool.
bool quoted_record(run &r, uint64_t at, uint64_t close, bool simple) noexcept {
  const uint64_t style = r.text[at] == '"' ? ZARNEL_STYLE_DOUBLE_QUOTED : ZARNEL_STYLE_SINGLE_QUOTED;
  const uint64_t bits = ZARNEL_TAG_STR | (style << 8);
  zrn_slice text;
  bool in_source = simple;
  if (!simple && !quoted_text(r, at, close, &text, &in_source)) return false;
  if (in_source) return put(r, head(ZRN_YT_SCALAR, bits | (1u << 13))) && put(r, ref(at + 1, close));
  return put(r, head(ZRN_YT_SCALAR, bits)) && yt_put_long(r.t, text.ptr, text.len) == 0;
}

bool key_line(run &r, const line &ln, uint64_t *resume) noexcept {
  const char *x = r.text;
  level &l = r.levels[r.top];
  const uint64_t eol = ln.end;
  uint64_t key, key_end, colon;
  bool quoted;
  if (!key_bounds(x, ln, &key, &key_end, &colon, &quoted)) return false;
  const uint64_t quoted_bit = quoted ? uint64_t{1} << 7 : 0;
  uint64_t v = colon + 1;
  while (v < eol && is_blank(x[v])) ++v;
  const bool first_child = l.anchored_first;
  l.anchored_first = 0;
  if (v == eol || x[v] == '#') {
    l.pending = 1;
    l.null_at = colon + 1;
    return key_record(r, l, key, key_end, quoted);
  }
  const char c = x[v];
  if (c == '&') {
    const uint64_t name_to = name_end(x, v + 1, eol);
    uint32_t id;
    if (name_to == v + 1 || !new_anchor(r, v + 1, name_to, &id)) return false;
    uint64_t w = name_to;
    while (w < eol && is_blank(x[w])) ++w;
    if (w == eol || x[w] == '#') {
      l.pending = 1;
      l.null_at = colon + 1;
      l.value_anchor = id;
      l.value_anchor_at = static_cast<uint32_t>(v + 1);
      l.value_anchor_len = static_cast<uint32_t>(name_to - v - 1);
      return key_record(r, l, key, key_end, quoted);
    }
    const uint64_t value_end = plain_start_ok(x, w, eol) ? plain_end(x, w, eol) : 0;
    if (first_child || !value_end) return false;
    if (!l.opened) return key_record(r, l, key, key_end, quoted) && plain(r, w, value_end, id, v + 1, name_to - v - 1);
    const uint64_t bits = 4 | (1u << 3) | (1u << 4) | quoted_bit | (uint64_t{id} << 32);
    return put(r, head(ZRN_YT_PAIR, bits)) && put(r, ref(key, key_end)) && put(r, ref(w, value_end)) &&
           put(r, ref(v + 1, name_to));
  }
  if (c == '*') {
    const uint64_t name_to = name_end(x, v + 1, eol);
    const uint32_t id = name_to > v + 1 ? alias_target(r, v + 1, name_to) : 0;
    if (!id || first_child || !rest_is_comment(x, name_to, eol)) return false;
    if (!l.opened)
      return key_record(r, l, key, key_end, quoted) &&
             put(r, head(ZRN_YT_PROPS, ZARNEL_EVENT_ALIAS | (1u << 10) | (uint64_t{id} << 32))) &&
             put(r, ref(v + 1, name_to));
    return put(r, head(ZRN_YT_PAIR, 3 | (1u << 3) | quoted_bit | (uint64_t{id} << 32))) && put(r, ref(key, key_end)) &&
           put(r, ref(v + 1, name_to));
  }
  if (c == '"' || c == '\'') {
    bool simple;
    const uint64_t close = quote_close(x, v, eol, &simple);
    if (!close || !rest_is_comment(x, close + 1, eol)) return false;
    return key_record(r, l, key, key_end, quoted) && quoted_record(r, v, close, simple);
  }
  if (c == '[' || c == '{') {
    if (first_child) return false;
    return key_record(r, l, key, key_end, quoted) && empty_flow(r, x, v, eol);
  }
  if (c == '|' || c == '>') {
    zrn_slice text;
    if (first_child || !block_text(r, v, eol, l.column, ln.next, &text, resume)) return false;
    const uint64_t style = c == '|' ? ZARNEL_STYLE_LITERAL : ZARNEL_STYLE_FOLDED;
    return key_record(r, l, key, key_end, quoted) && put(r, head(ZRN_YT_SCALAR, ZARNEL_TAG_STR | (style << 8))) &&
           yt_put_long(r.t, text.ptr, text.len) == 0;
  }
  const uint64_t value_end = plain_start_ok(x, v, eol) ? plain_end(x, v, eol) : 0;
  if (!value_end) return false;
  // A value without a comment may go on over the lines below.
  uint64_t after = value_end;
  while (after < eol && is_blank(x[after])) ++after;
  if (after == eol) {
    zrn_slice text;
    const int continued = plain_continued(r, l.column, v, value_end, ln.next, &text, resume);
    if (continued < 0) return false;
    if (continued)
      return key_record(r, l, key, key_end, quoted) &&
             put(r, head(ZRN_YT_SCALAR, (k_plain_bits & ~uint64_t{1u << 13}) |
                                            r.schema->resolve(r.schema->user, text.ptr, text.len))) &&
             yt_put_long(r.t, text.ptr, text.len) == 0;
  }
  if (!l.opened || first_child) return key_record(r, l, key, key_end, quoted) && plain(r, v, value_end);
  return put(r, head(ZRN_YT_PAIR, 2 | (1u << 3) | quoted_bit)) && put(r, ref(key, key_end)) &&
         put(r, ref(v, value_end));
}

// The rest of an entry line from at, read as a line of its own that starts there.
line compact_line(const line &ln, uint64_t at) noexcept {
  line rest = ln;
  rest.first = at;
  rest.column = static_cast<uint32_t>(at - ln.start);
  return rest;
}

bool entry_line(run &r, const line &ln, uint64_t *resume) noexcept {
  const char *x = r.text;
  level &l = r.levels[r.top];
  uint64_t v = ln.first + 1;
  while (v < ln.end && x[v] == ' ') ++v;
  // A collection on the dash's line ("- - x", "- key: value") stands at the
  // column of what follows the dash, which only spaces may reach.
  const bool spaced = v < ln.end && x[v] != '\t' && !l.anchored_first;
  const line rest = compact_line(ln, v);
  if (spaced && is_entry(x, rest)) {
    if (!push(r, rest.column, true, 0)) return false;
    r.levels[r.top].opened = 1;
    return start(r, ZARNEL_EVENT_SEQUENCE_START, 0, 0, 0) && entry_line(r, rest, resume);
  }
  while (v < ln.end && is_blank(x[v])) ++v;
  if (v == ln.end || x[v] == '#') {
    l.pending = !l.anchored_first;
    return l.pending;
  }
  if ((x[v] == '[' || x[v] == '{') && !l.anchored_first) return empty_flow(r, x, v, ln.end);
  if (x[v] == '"' || x[v] == '\'') {
    bool simple;
    const uint64_t close = quote_close(x, v, ln.end, &simple);
    if (close && rest_is_comment(x, close + 1, ln.end)) {
      l.anchored_first = 0;
      return quoted_record(r, v, close, simple);
    }
  }
  const bool plain_ok = plain_start_ok(x, v, ln.end);
  const uint64_t value_end = plain_ok ? plain_end(x, v, ln.end) : 0;
  if (!value_end) {
    // Not a plain scalar: a ": " inside makes it a mapping's first key.
    if (spaced && (plain_ok || x[v] == '"')) return push(r, rest.column, false, 0) && key_line(r, rest, resume);
    return false;
  }
  if (l.anchored_first) {
    l.anchored_first = 0;
    return plain(r, v, value_end);
  }
  return put(r, head(ZRN_YT_ITEM, ref(v, value_end)));
}

// Closes every level of a document and ends it; the next one starts with
// a fresh root level and knows none of its anchor names.
bool end_document(run &r) noexcept {
  if (r.levels[r.top].pending) return false;
  while (r.top >= 0)
    if (!close_level(r)) return false;
  if (!put(r, k_event | ZARNEL_EVENT_DOCUMENT_END)) return false;
  r.documents++;
  r.top = 0;
  r.levels[0] = level{};
  if (r.anchors.alloc) zrn_nametab_clear(&r.anchors);
  return true;
}

bool record_text(run &r) noexcept {
  const char *x = r.text;
  const uint64_t size = r.size;
  // A byte-order mark left in the text, or no text at all: the engine's.
  if (size == 0 || (size >= 3 && std::memcmp(x, "\xEF\xBB\xBF", 3) == 0)) return false;
  const uint64_t document_start =
      k_event | ZARNEL_EVENT_DOCUMENT_START | (r.schema == &k_compat11 ? ZRN_YT_EVENT_COMPAT11 : 0);
  if (!put(r, k_event | ZARNEL_EVENT_STREAM_START) || !put(r, document_start)) return false;
  bool root_seen = false, marked = false;
  line ln;
  for (uint64_t at = 0; at < size;) {
    if (!read_line(x, size, at, &ln)) return false;
    at = ln.next;
    if (ln.blank || x[ln.first] == '#') continue;
    if (x[ln.first] == '\t') return false;
    if (is_marker(x, ln)) {
      // A "---" alone on its line starts the next document; an empty one,
      // any other marker line and what may follow a marker are the engine's.
      if (ln.end - ln.first != 3 || x[ln.first] != '-' || (!root_seen && marked)) return false;
      if (root_seen && (!end_document(r) || !put(r, document_start))) return false;
      root_seen = false;
      marked = true;
      continue;
    }
    const bool entry = is_entry(x, ln);
    if (!root_seen) {
      if (entry) return false;
      r.levels[0].column = ln.column;
      root_seen = true;
    }
    if (!place(r, ln, entry)) return false;
    if (!(entry ? entry_line(r, ln, &at) : key_line(r, ln, &at))) return false;
  }
  if (!root_seen || !end_document(r) || !put(r, k_event | ZARNEL_EVENT_STREAM_END)) return false;
  return !r.t->failed;
}

}  // namespace
}  // namespace fused

int ytap_fused_run(zrn_ytape *t, const zrn_schema *schema, int32_t depth_limit) noexcept {
  // The run state holds the level stack: some 10 KB, taken from the heap.
  auto *r = static_cast<fused::run *>(zrn_alloc(&zrn_system_allocator, sizeof(fused::run)));
  if (!r) return 1;
  std::memset(static_cast<void *>(r), 0, sizeof(fused::run));
  r->t = t;
  r->text = t->source;
  r->size = t->source_len;
  r->schema = schema;
  r->depth_limit = depth_limit > 0 && depth_limit < ZRN_YT_DEPTH_MAX ? depth_limit : ZRN_YT_DEPTH_MAX;
  const bool recorded = fused::record_text(*r);
  if (r->anchors.alloc) zrn_nametab_free(&r->anchors);
  zrn_release(&zrn_system_allocator, r->collection_flags);
  zrn_release(&zrn_system_allocator, r->block_lines);
  if (recorded) {
    t->pool = r->pool;
    t->documents = static_cast<int32_t>(r->documents);
    t->recorder = ZRN_YT_BY_FUSED;
  } else {
    zrn_pool_destroy(r->pool);
    ytap_rewind(t);
  }
  zrn_release(&zrn_system_allocator, r);
  return recorded ? 0 : 1;
}
