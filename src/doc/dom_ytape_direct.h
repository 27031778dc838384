// The common records of a YAML tape written straight into the node store:
// nodes appended in tape order, their texts referenced in the source by the
// offsets the tape holds, no event or callback argument built between.
// Each step takes a record only when the store has room and the record has
// the shape the step knows; otherwise it returns 0 having changed nothing,
// and the general replay takes the record through the sink.
#pragma once

#include "doc/dom.h"
#include "ytape/tape.h"

struct yt_direct {
  zrn_dom_builder *b;
  const uint64_t *words;
  uint32_t count;
  uint64_t source_len;

  // The span of the text reference at pos when it is short and in the
  // source, or the empty long form: its word count (1 or 2), else 0.
  unsigned span_at(uint32_t pos, zrn_span *out, const char **text) const noexcept {
    if (pos >= count) return 0;
    const uint64_t w = words[pos];
    const uint64_t offset = w & 0xFFFFFFFFu, len = (w >> 32) & ZRN_YT_SHORT_MAX;
    if ((w >> ZRN_YT_KIND_SHIFT) == 0) {
      if (offset > source_len || len > source_len - offset) return 0;
      *out = len ? zrn_span_make(offset, len, false) : 0;
      *text = b->store.source + offset;
      return 1;
    }
    if ((w >> ZRN_YT_KIND_SHIFT) != ZRN_YT_LONG || (w & 0x00FFFFFFFFFFFFFFu) || pos + 1 >= count) return 0;
    *out = 0;
    *text = b->store.source;
    return 2;
  }

  // Room for the two nodes any step appends, inside a collection.
  bool room_inside() const noexcept {
    const zrn_dom &s = b->store;
    return b->stack_depth > 0 && s.node_count + 2 <= s.node_cap;
  }

  zrn_dom *store() const noexcept { return &b->store; }

  uint32_t leaf(uint8_t flags, uint8_t tag_id, zrn_span value) const noexcept {
    zrn_dom *s = store();
    const uint32_t i = s->node_count++;
    dom_write_leaf(s, i, flags, tag_id, 0, value);
    return i;
  }

  // A plain block-sequence entry, one word.
  unsigned item(uint64_t head) const noexcept {
    if (!room_inside() || !dom_in_sequence(b)) return 0;
    const uint64_t offset = head & 0xFFFFFFFFu, len = (head >> 32) & ZRN_YT_SHORT_MAX;
    if (offset > source_len || len > source_len - offset) return 0;
    zrn_dom *s = store();
    const char *text = s->source + offset;
    const uint32_t i = leaf(k_plain, 0, len ? zrn_span_make(offset, len, false) : 0);
    dom_place_item(b, i);
    s->nodes[i].tag_id = dom_resolve(s, text, static_cast<uint32_t>(len));
    return 1;
  }

  // A block mapping opened with its first plain key, one word.
  unsigned open(uint64_t head) const noexcept {
    if (!room_inside() || b->stack_depth >= ZRN_NESTING_MAX) return 0;
    const uint64_t offset = head & 0xFFFFFFFFu, len = (head >> 32) & ZRN_YT_SHORT_MAX;
    if (offset > source_len || len > source_len - offset) return 0;
    zrn_dom *s = store();
    const uint32_t map = s->node_count++;
    dom_write_collection(s, map, ZARNEL_NODE_MAPPING, 0);
    dom_place_inside(b, map);
    dom_push_kind(b, map, ZARNEL_NODE_MAPPING);
    const char *text = s->source + offset;
    const uint32_t key = leaf(k_plain, dom_resolve(s, text, static_cast<uint32_t>(len)),
                              len ? zrn_span_make(offset, len, false) : 0);
    dom_place_inside(b, key);
    return 1;
  }

  // A one-line pair of a plain or double-quoted key and a plain value, both in the source.
  unsigned pair(uint32_t pos, uint64_t head) const noexcept {
    // Value kind 2, in the source, no anchor.
    if ((head & 0x7Fu) != 0x0Au || ((head >> 32) & ZRN_YT_SHORT_MAX) || !room_inside() ||
        b->slot[b->stack_depth] != DOM_SLOT_KEY)
      return 0;
    zrn_span key_span, value_span;
    const char *key_text, *value_text;
    const unsigned key_words = span_at(pos, &key_span, &key_text);
    if (!key_words) return 0;
    const unsigned value_words = span_at(pos + key_words, &value_span, &value_text);
    if (!value_words) return 0;
    zrn_dom *s = store();
    const bool quoted = (head >> 7) & 1u;
    const uint32_t key =
        quoted ? leaf(k_double_quoted, ZARNEL_TAG_STR, key_span)
               : leaf(k_plain, dom_resolve(s, key_text, zrn_span_len(key_span)), key_span);
    const uint32_t value = leaf(k_plain, dom_resolve(s, value_text, zrn_span_len(value_span)), value_span);
    s->nodes[key].next_sibling = value;
    dom_link_fresh(s, b->stack[b->stack_depth], key, value, 2);
    return 1 + key_words + value_words;
  }

  // A scalar in the source without tag or anchor.
  unsigned scalar(uint32_t pos, uint64_t head) const noexcept {
    constexpr uint64_t props = (uint64_t{0x1F} << 14) | ZRN_YT_ESCAPE_ITEM | ZRN_YT_ESCAPE_OPEN |
                               (uint64_t{ZRN_YT_SHORT_MAX} << 32);
    if ((head & props) || !room_inside()) return 0;
    zrn_span span;
    const char *text;
    const unsigned words_used = span_at(pos, &span, &text);
    // A text outside the source is copied by the general step; an empty one needs no copy.
    if (!words_used || (span && !(head & (uint64_t{1} << 13)))) return 0;
    const uint8_t flags =
        zrn_node_flags(ZARNEL_NODE_SCALAR, (head >> 8) & 7u, (head >> 11) & 1u, (head >> 12) & 1u);
    dom_place_inside(b, leaf(flags, head & 0xFFu, span));
    return 1 + words_used;
  }

  // A collection start without tag or anchor, or a collection end.
  unsigned props(uint32_t pos, uint64_t head) const noexcept {
    const unsigned kind = head & 0xFu;
    constexpr uint64_t properties = (uint64_t{0x1F} << 11) | (uint64_t{ZRN_YT_SHORT_MAX} << 32);
    if (head & properties) return 0;
    zrn_span span;
    const char *text;
    if (kind == ZARNEL_EVENT_SEQUENCE_END || kind == ZARNEL_EVENT_MAPPING_END) {
      const unsigned words_used = span_at(pos, &span, &text);
      if (!words_used || b->stack_depth == 0) return 0;
      b->stack_depth--;
      return 1 + words_used;
    }
    if ((kind != ZARNEL_EVENT_SEQUENCE_START && kind != ZARNEL_EVENT_MAPPING_START) || !room_inside() ||
        b->stack_depth >= ZRN_NESTING_MAX)
      return 0;
    const unsigned words_used = span_at(pos, &span, &text);
    if (!words_used) return 0;
    const unsigned node_kind = kind == ZARNEL_EVENT_MAPPING_START ? ZARNEL_NODE_MAPPING : ZARNEL_NODE_SEQUENCE;
    zrn_dom *s = store();
    const uint32_t i = s->node_count++;
    dom_write_collection(s, i, zrn_node_flags(node_kind, (head >> 4) & 7u, false, (head >> 8) & 1u),
                         static_cast<uint8_t>((head >> 16) & 0xFFu));
    dom_place_inside(b, i);
    dom_push_kind(b, i, node_kind);
    return 1 + words_used;
  }

  static constexpr uint8_t k_plain = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, true, false);
  static constexpr uint8_t k_double_quoted =
      zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, false, false);
};
