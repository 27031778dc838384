// A YAML tape replayed into the node store's sink: each record becomes the
// event or the fast call the engine would have made.
#include "doc/dom_ytape.h"

#include "core/error.h"
#include "doc/dom_ytape_direct.h"

namespace {

// Reads records from the words of a tape, each step checked against its end.
struct reader {
  const zrn_ytape *tape;
  // Index of the next unread word. It is the only cursor of the replay, and the direct steps
  // advance it too.
  uint32_t pos;

  // False at the end of the tape. Between records that is the normal finish; inside a record it
  // means the record is cut short, and the callers fail.
  bool word(uint64_t *out) noexcept {
    if (pos >= tape->count) return false;
    *out = tape->words[pos++];
    return true;
  }

  // A text reference; false when it is malformed or a short one leaves the source.
  bool ref(zrn_slice *out) noexcept {
    uint64_t w;
    if (!word(&w)) return false;
    const uint64_t kind = w >> ZRN_YT_KIND_SHIFT;
    // The short form is one word: 0x0000000500000010 is 5 bytes at source offset 16.
    if (kind == 0) {
      const uint64_t offset = w & 0xFFFFFFFFu, len = (w >> 32) & ZRN_YT_SHORT_MAX;
      // Subtracting instead of adding keeps the test free of wraparound. With a source of 20
      // bytes, offset 16 leaves 4, so a length of 5 is refused.
      if (offset > tape->source_len || len > tape->source_len - offset) return false;
      *out = zrn_slice{tape->source + offset, static_cast<uint32_t>(len)};
      return true;
    }
    // The long form keeps its length in the low 32 bits and the text's address in the next word.
    // That memory must stay readable for the whole replay.
    uint64_t address;
    if (kind != ZRN_YT_LONG || ((w >> 32) & ZRN_YT_SHORT_MAX) || (w & 0xFFFFFFFFu) > ZRN_TEXT_LIMIT ||
        !word(&address))
      return false;
    *out = zrn_slice{reinterpret_cast<const char *>(static_cast<uintptr_t>(address)),
                     static_cast<uint32_t>(w & 0xFFFFFFFFu)};
    // A null address is accepted only for an empty text.
    return !(out->len && !out->ptr);
  }

  // An optional text, present when either of its two bits at bit is set.
  bool optional_ref(uint64_t head, int bit, zrn_slice *out) noexcept {
    *out = zrn_slice{};
    // An absent text consumes no word, so the calls must come in the order in which the record
    // stores its parts.
    return !((head >> bit) & 3u) || ref(out);
  }

  // The id normally sits in bits 32 to 55 of the head. When the overflow bit is set, a word of its
  // own replaces it, for ids too large for that field.
  bool anchor_id(uint64_t head, int overflow_bit, uint32_t *out) noexcept {
    *out = static_cast<uint32_t>((head >> 32) & ZRN_YT_SHORT_MAX);
    if (!((head >> overflow_bit) & 1u)) return true;
    uint64_t w;
    if (!word(&w) || w > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(w);
    return true;
  }

  // The text of a one-word record, bits 0-31 its offset and 32-55 its length.
  bool compact_text(uint64_t head, zrn_slice *out) const noexcept {
    const uint64_t offset = head & 0xFFFFFFFFu, len = (head >> 32) & ZRN_YT_SHORT_MAX;
    if (offset > tape->source_len || len > tape->source_len - offset) return false;
    *out = zrn_slice{tape->source + offset, static_cast<uint32_t>(len)};
    return true;
  }

  // An empty text counts as inside the source, as it has no bytes that would need copying.
  bool in_source(const zrn_slice &text) const noexcept {
    uint64_t offset;
    return text.len ? zrn_within(tape->source, tape->source_len, text.ptr, text.len, &offset) : true;
  }
};

using event_fn = int (*)(void *, const zrn_event *) noexcept;

int event_record(zrn_dom_builder *b, event_fn on_event, uint64_t head) noexcept {
  zrn_event ev{};
  ev.kind = head & 0xFFu;
  ev.compat11 = (head & ZRN_YT_EVENT_COMPAT11) != 0;
  if (ev.kind < ZARNEL_EVENT_STREAM_START || ev.kind > ZARNEL_EVENT_DOCUMENT_END) return -1;
  // Any nonzero answer from the sink becomes -1, the one failure value the replay loop tests for.
  return on_event(b, &ev) == 0 ? 0 : -1;
}

int props_record(zrn_dom_builder *b, event_fn on_event, reader &r, uint64_t head) noexcept {
  zrn_event ev{};
  // Layout of the head: kind in bits 0 to 3, style in 4 to 6, four flags in 7 to 10, tag presence
  // in 11 and 12, anchor presence in 13 and 14, id overflow in 15, tag id in 16 to 23.
  ev.kind = head & 0xFu;
  ev.style = (head >> 4) & 7u;
  ev.implicit = (head >> 7) & 1u;
  ev.flow = (head >> 8) & 1u;
  ev.multiline = (head >> 9) & 1u;
  ev.in_source = (head >> 10) & 1u;
  ev.tag_id = (head >> 16) & 0xFFu;
  // The chain of tests also does the reading, in tape order: value, tag, anchor, then a wide
  // anchor id. Reordering it would take one part's words for another's.
  if (ev.kind < ZARNEL_EVENT_SEQUENCE_START || ev.kind > ZARNEL_EVENT_ALIAS || !r.ref(&ev.value) ||
      !r.optional_ref(head, 11, &ev.tag) || !r.optional_ref(head, 13, &ev.anchor) ||
      !r.anchor_id(head, 15, &ev.anchor_id))
    return -1;
  return on_event(b, &ev) == 0 ? 0 : -1;
}

// A plain block-sequence entry; the sink declining it is a failure of the replay.
int item(zrn_dom_builder *b, const zrn_slice &text, bool in_source) noexcept {
  zrn_block_value v{};
  v.in_source = in_source;
  v.value = text;
  // Only 1 means the entry was taken. A 0 has no other route to fall back on here, so it fails
  // like an error.
  return dom_on_block_item(b, &v, &text) == 1 ? 0 : -1;
}

int open(zrn_dom_builder *b, const zrn_slice &key) noexcept {
  return dom_on_block_open(b, &key, 0, 0, 0) == 1 ? 0 : -1;
}

int scalar_record(zrn_dom_builder *b, reader &r, uint64_t head) noexcept {
  zrn_slice text;
  // The escape forms are an item or an open whose text comes as a separate reference, which may be
  // long, instead of being packed into the head.
  if (head & (ZRN_YT_ESCAPE_ITEM | ZRN_YT_ESCAPE_OPEN)) {
    if (!r.ref(&text)) return -1;
    // Where the text lies is worked out from its pointer, because a long reference may point
    // outside the source.
    return head & ZRN_YT_ESCAPE_ITEM ? item(b, text, r.in_source(text)) : open(b, text);
  }
  zrn_slice tag, anchor;
  uint32_t anchor_id;
  if (!r.ref(&text) || !r.optional_ref(head, 14, &tag) || !r.optional_ref(head, 16, &anchor) ||
      !r.anchor_id(head, 18, &anchor_id))
    return -1;
  // This call reports failure with a negative value, unlike the block calls, where anything but 1
  // fails.
  return dom_on_scalar(b, &text, &tag, &anchor, anchor_id, head & 0xFFu, (head >> 8) & 7u, (head >> 11) & 1u,
                       (head >> 12) & 1u, (head >> 13) & 1u) < 0
             ? -1
             : 0;
}

// A scalar event of a pair record, its tag resolved as the engine resolves it.
zrn_event pair_scalar(const zrn_dom_builder *b, const zrn_slice &text, bool quoted, bool in_source) noexcept {
  zrn_event ev{};
  ev.kind = ZARNEL_EVENT_SCALAR;
  ev.value = text;
  ev.style = quoted ? ZARNEL_STYLE_DOUBLE_QUOTED : ZARNEL_STYLE_PLAIN;
  ev.implicit = !quoted;
  ev.in_source = in_source;
  // A quoted text is a string whatever it spells, while a plain one is resolved from its
  // characters.
  ev.tag_id = quoted ? uint8_t{ZARNEL_TAG_STR} : dom_resolve(&b->store, text.ptr, text.len);
  return ev;
}

// A pair record (kind 2 a plain value, 3 an alias, 4 a plain value with an
// anchor): the builder's pair slot takes plain values, the others go as the
// key's and the value's events.
int pair_record(zrn_dom_builder *b, event_fn on_event, reader &r, uint64_t head) noexcept {
  // The head holds the kind in bits 0 to 2, then in-source, two anchor bits, id overflow and
  // quoted key. A low byte of 0x8A is thus a plain value in the source, without anchor, under a
  // quoted key.
  const unsigned kind = head & 7u;
  zrn_block_value v{};
  v.in_source = ((head >> 3) & 1u) || kind == 3;
  v.key_quoted = (head >> 7) & 1u;
  zrn_slice key, anchor{};
  uint32_t anchor_id = 0;
  if (kind < 2 || kind > 4 || !r.ref(&key) || !r.ref(&v.value) || !r.optional_ref(head, 4, &anchor) ||
      !r.anchor_id(head, 6, &anchor_id))
    return -1;
  // A kind 2 record that carries an anchor after all skips the pair slot and goes through the
  // events below, which can pass the anchor on.
  if (kind == 2 && !anchor.len && !anchor_id) return dom_on_block_pair(b, &key, &v, 0, 0, 0) == 1 ? 0 : -1;
  // The key's event must go first, since the builder tells keys from values by their order.
  zrn_event ev = pair_scalar(b, key, v.key_quoted != 0, true);
  if (on_event(b, &ev) != 0) return -1;
  if (kind == 3) {
    ev = zrn_event{};
    ev.kind = ZARNEL_EVENT_ALIAS;
    ev.value = v.value;
    ev.in_source = 1;
  } else {
    ev = pair_scalar(b, v.value, false, v.in_source != 0);
    ev.anchor = anchor;
  }
  // Set after the branches because both of them overwrite ev. An alias and an anchored value keep
  // their id in the same field.
  ev.anchor_id = anchor_id;
  return on_event(b, &ev) == 0 ? 0 : -1;
}

int flow_record(zrn_dom_builder *b, reader &r, uint64_t head) noexcept {
  uint64_t position;
  zrn_slice tag, anchor;
  uint32_t anchor_id;
  if (!r.word(&position) || !r.optional_ref(head, 0, &tag) || !r.optional_ref(head, 2, &anchor) ||
      !r.anchor_id(head, 4, &anchor_id))
    return -1;
  // The position word holds the collection's start in its low half and the source's size in its
  // high half: 40 in a source of 100 bytes is (100 << 32) | 40.
  const uint64_t start = position & 0xFFFFFFFFu, size = position >> 32;
  const zrn_ytape *t = r.tape;
  // A size other than the tape's own source length means that the offset was made for another
  // text.
  if (size != t->source_len || start >= size) return -1;
  uint64_t end;
  if (dom_on_flow_build(b, t->source, start, size, 0, 0, anchor, tag, anchor_id, t->flow_limit, &end) != 1)
    return -1;
  // The commit runs only after the build has returned 1.
  return dom_on_flow_commit(b) == 1 ? 0 : -1;
}

}  // namespace

// Stops at the first record that fails. Nodes appended before it stay in the builder, which still
// owns them and must be abandoned to free them. An empty tape succeeds and adds nothing.
int dom_from_ytape(zrn_dom_builder *b, const zrn_ytape *t) noexcept {
  if (!b || !t || (t->count && !t->words) || t->count > t->cap) return -1;
  // The directive variant also notes which nodes fall under the YAML 1.1 schema before passing the
  // event on.
  const event_fn on_event = b->schema_by_directive ? dom_on_event_by_directive : zrn_dom_on_event;
  reader r{t, 0};
  const zrn_dom &s = b->store;
  // The direct steps read texts by the tape's offsets, which are the store's only over the same source.
  const bool direct_ok = s.source == t->source && s.source_len == t->source_len && t->source_len <= 0x7FFFFFFFu;
  const yt_direct direct{b, t->words, t->count, t->source_len};
  uint64_t head;
  while (r.word(&head)) {
    if (direct_ok) {
      unsigned taken;
      switch (head >> ZRN_YT_KIND_SHIFT) {
        case ZRN_YT_ITEM:
          taken = direct.item(head);
          break;
        case ZRN_YT_PAIR:
          taken = direct.pair(r.pos, head);
          break;
        case ZRN_YT_OPEN:
          taken = direct.open(head);
          break;
        case ZRN_YT_SCALAR:
          taken = direct.scalar(r.pos, head);
          break;
        case ZRN_YT_PROPS:
          taken = direct.props(r.pos, head);
          break;
        // Event and flow records have no direct step and go to the general replay.
        default:
          taken = 0;
      }
      if (taken) {
        // taken counts the head, which r.word has already consumed. A pair with two short
        // references returns 3, so the cursor moves by 2.
        r.pos += taken - 1;
        continue;
      }
    }
    // A direct step that declined has changed nothing and r.pos still follows the head, so the
    // general step can read the same record from its start.
    int result;
    switch (head >> ZRN_YT_KIND_SHIFT) {
      case ZRN_YT_EVENT:
        result = event_record(b, on_event, head);
        break;
      case ZRN_YT_PROPS:
        result = props_record(b, on_event, r, head);
        break;
      case ZRN_YT_SCALAR:
        result = scalar_record(b, r, head);
        break;
      case ZRN_YT_ITEM: {
        zrn_slice text;
        // A compact text is an offset into the source by construction, so it is passed as in
        // source.
        result = r.compact_text(head, &text) ? item(b, text, true) : -1;
        break;
      }
      case ZRN_YT_PAIR:
        result = pair_record(b, on_event, r, head);
        break;
      case ZRN_YT_OPEN: {
        zrn_slice key;
        result = r.compact_text(head, &key) ? open(b, key) : -1;
        break;
      }
      case ZRN_YT_FLOW:
        result = flow_record(b, r, head);
        break;
      default:
        // The length of an unknown record cannot be told, so the next head could not be found.
        result = -1;
    }
    if (result < 0) return -1;
  }
  // Reached only when the tape ends exactly between two records.
  return 0;
}
