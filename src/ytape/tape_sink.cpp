// The tape's sink: each event, or each fast callback, becomes one record.
#include "core/error.h"
#include "ytape/tape.h"

namespace {

// The first code stays: a later refusal leaves t->failure as it was, so the tape keeps the cause
// and not what followed from it. The result is -1 every time, so that a callback can return the
// call itself.
int refuse(zrn_ytape *t, uint32_t code) noexcept {
  if (!t->failure) t->failure = code;
  return -1;
}

int nomem(zrn_ytape *t) noexcept {
  return refuse(t, ZRN_ERR_NOMEM);
}

// The kind sits above the payload. Nothing is masked here, so bits must stay below
// ZRN_YT_KIND_SHIFT or it would change the kind.
constexpr uint64_t head(uint8_t kind, uint64_t bits) noexcept {
  return (uint64_t{kind} << ZRN_YT_KIND_SHIFT) | bits;
}

int props_record(zrn_ytape *t, const zrn_event *ev) noexcept {
  // Collection starts and ends mostly carry nothing: a head and an empty long reference.
  if (!(ev->value.ptr || ev->value.len || ev->tag.len || ev->anchor.len || ev->anchor_id) && t->cap - t->count >= 3) {
    // The test above has made sure of three free words, so they are stored directly and count
    // moves once, after all three are written.
    uint64_t *w = t->words + t->count;
    // The layout has to match the general path below: kind in bits 0 to 3, style in 4 to 6,
    // implicit 7, flow 8, multiline 9, in_source 10, tag id from 16. Kind 5 with style 2 and
    // implicit gives 5 + 32 + 128 = 165. The presence and anchor fields are left out, as this path
    // has neither a tag text nor an anchor.
    w[0] = head(ZRN_YT_PROPS, (ev->kind & 0xFu) | (uint64_t{ev->flow != 0} << 8) |
                                  (uint64_t{ev->in_source != 0} << 10) | (uint64_t{ev->tag_id} << 16) |
                                  (uint64_t{ev->style & 7u} << 4) | (uint64_t{ev->implicit != 0} << 7) |
                                  (uint64_t{ev->multiline != 0} << 9));
    w[1] = ZRN_YT_LONG << ZRN_YT_KIND_SHIFT;
    w[2] = 0;
    t->count += 3;
    return 0;
  }
  const uint64_t bits = (ev->kind & 0xFu) | (uint64_t{ev->style & 7u} << 4) |
                        (uint64_t{ev->implicit != 0} << 7) | (uint64_t{ev->flow != 0} << 8) |
                        (uint64_t{ev->multiline != 0} << 9) | (uint64_t{ev->in_source != 0} << 10) |
                        yt_presence(t, ev->tag, 11) | yt_presence(t, ev->anchor, 13) |
                        (uint64_t{ev->tag_id} << 16) | yt_anchor_bits(ev->anchor_id, 15);
  // The order is the record's format: head, value, tag, anchor, anchor id. The chain stops at the
  // first write that fails. Words already put are not taken back here; the recorded failure marks
  // the tape.
  if (yt_put(t, head(ZRN_YT_PROPS, bits)) < 0 || yt_put_ref(t, ev->value.ptr, ev->value.len, true) < 0 ||
      yt_span_by_mode(t, ev->tag) < 0 || yt_span_by_mode(t, ev->anchor) < 0 ||
      yt_put_anchor_id(t, ev->anchor_id) < 0)
    return nomem(t);
  return 0;
}

// Returns 0 when the event is recorded and -1 when it is refused. Besides writing, it keeps
// documents and depth up to date.
int yt_on_event(void *user, const zrn_event *ev) noexcept {
  auto *t = static_cast<zrn_ytape *>(user);
  switch (ev->kind) {
    case ZARNEL_EVENT_DOCUMENT_START:
      t->documents++;
      // The flag shares the payload with the kind, so its bits must not overlap any event kind.
      return yt_put(t, head(ZRN_YT_EVENT, ev->kind | (ev->compat11 ? ZRN_YT_EVENT_COMPAT11 : 0))) < 0 ? nomem(t)
                                                                                                     : 0;
    case ZARNEL_EVENT_STREAM_START:
    case ZARNEL_EVENT_STREAM_END:
    case ZARNEL_EVENT_DOCUMENT_END:
      return yt_put(t, head(ZRN_YT_EVENT, ev->kind)) < 0 ? nomem(t) : 0;
    case ZARNEL_EVENT_SEQUENCE_START:
    case ZARNEL_EVENT_MAPPING_START:
      // Tested before the increment, so a start at depth ZRN_YT_DEPTH_MAX - 1 is the last one
      // taken. yt_on_block_open counts in the same field.
      if (t->depth >= ZRN_YT_DEPTH_MAX) return refuse(t, ZRN_ERR_DEPTH);
      t->depth++;
      return props_record(t, ev);
    case ZARNEL_EVENT_SEQUENCE_END:
    case ZARNEL_EVENT_MAPPING_END:
      // Relies on the engine sending an end only for a collection that was counted, by a start
      // above or by yt_on_block_open; there is no test for zero.
      t->depth--;
      return props_record(t, ev);
    case ZARNEL_EVENT_SCALAR:
    case ZARNEL_EVENT_ALIAS:
      return props_record(t, ev);
    default:
      return refuse(t, ZRN_ERR_INTERNAL);
  }
}

// Same idea as props_record, with a head of its own layout: the tag id takes the low eight bits
// and no event kind is stored.
int yt_on_scalar(void *user, const zrn_slice *value, const zrn_slice *tag, const zrn_slice *anchor,
                 unsigned anchor_id, unsigned tag_id, unsigned style, unsigned implicit, unsigned flow,
                 unsigned in_source) noexcept {
  auto *t = static_cast<zrn_ytape *>(user);
  uint64_t offset;
  // Most scalars have no properties and lie in the source: two words written at once.
  if (!(tag->len | anchor->len | anchor_id) && value->len <= ZRN_YT_SHORT_MAX && t->cap - t->count >= 2 &&
      yt_in_source(t, value->ptr, value->len, &offset)) {
    // Tag id in bits 0 to 7, style in 8 to 10, implicit 11, flow 12, in_source 13. Tag id 3, style
    // 1 and implicit give 3 + 256 + 2048 = 2307.
    t->words[t->count] = head(ZRN_YT_SCALAR, (tag_id & 0xFFu) | (uint64_t{style & 7u} << 8) |
                                                 (uint64_t{implicit != 0} << 11) | (uint64_t{flow != 0} << 12) |
                                                 (uint64_t{in_source != 0} << 13));
    t->words[t->count + 1] = yt_short_ref(offset, value->len);
    t->count += 2;
    return 0;
  }
  // The mask keeps a tag id above 255 from running into the style bits. The fields up to bit 13
  // must stay equal to those of the two-word path.
  const uint64_t bits = (tag_id & 0xFFu) | (uint64_t{style & 7u} << 8) | (uint64_t{implicit != 0} << 11) |
                        (uint64_t{flow != 0} << 12) | (uint64_t{in_source != 0} << 13) |
                        yt_presence(t, *tag, 14) | yt_presence(t, *anchor, 16) | yt_anchor_bits(anchor_id, 18);
  if (yt_put(t, head(ZRN_YT_SCALAR, bits)) < 0 || yt_put_ref(t, value->ptr, value->len, true) < 0 ||
      yt_span_by_mode(t, *tag) < 0 || yt_span_by_mode(t, *anchor) < 0 || yt_put_anchor_id(t, anchor_id) < 0)
    return nomem(t);
  return 0;
}

// Returns 1 once the item is on the tape, unlike yt_on_event, whose success is 0.
int yt_on_block_item(void *user, const zrn_block_value *item, const zrn_slice *) noexcept {
  auto *t = static_cast<zrn_ytape *>(user);
  const zrn_slice &text = item->value;
  uint64_t offset;
  // The short reference is itself the payload of the head, so such an item costs a single word.
  // The offset is valid only after yt_in_source has succeeded, which is why that test comes last.
  if (item->in_source && text.len <= ZRN_YT_SHORT_MAX && yt_in_source(t, text.ptr, text.len, &offset))
    return yt_put(t, head(ZRN_YT_ITEM, yt_short_ref(offset, text.len))) < 0 ? nomem(t) : 1;
  // A text the engine made, or one too long for the compact word, goes long.
  if (yt_put(t, head(ZRN_YT_SCALAR, ZRN_YT_ESCAPE_ITEM)) < 0 || yt_put_long(t, text.ptr, text.len) < 0)
    return nomem(t);
  return 1;
}

int yt_on_block_open(void *user, const zrn_slice *key, unsigned, unsigned, uint64_t) noexcept {
  auto *t = static_cast<zrn_ytape *>(user);
  // Declined, the open arrives as a mapping start, which refuses the depth.
  if (t->depth >= ZRN_YT_DEPTH_MAX) return 0;
  uint64_t offset;
  // The conditional binds more loosely than ||, so the last arm covers both writes: an escape
  // head, then the key's reference.
  const bool failed = key->len <= ZRN_YT_SHORT_MAX && yt_in_source(t, key->ptr, key->len, &offset)
                          ? yt_put(t, head(ZRN_YT_OPEN, yt_short_ref(offset, key->len))) < 0
                          : yt_put(t, head(ZRN_YT_SCALAR, ZRN_YT_ESCAPE_OPEN)) < 0 ||
                                yt_put_ref(t, key->ptr, key->len, true) < 0;
  if (failed) return nomem(t);
  // Counted after the words are written, so a failed write leaves the depth unchanged.
  t->depth++;
  return 1;
}

int yt_on_block_pair(void *user, const zrn_slice *key, const zrn_block_value *value, unsigned, unsigned,
                     unsigned) noexcept {
  auto *t = static_cast<zrn_ytape *>(user);
  // The engine hands pairs with plain values only (kind 2).
  const bool value_short = value->in_source != 0;
  // Most pairs are a plain key and a plain value in the source: three words written at once.
  uint64_t key_at, value_at;
  // The OR of two lengths is never smaller than either, so one comparison bounds both: 5 | 9 is
  // 13. A pair it turns away by being larger than both still goes through the general path.
  if (value_short && (key->len | value->value.len) <= ZRN_YT_SHORT_MAX &&
      t->cap - t->count >= 3 && yt_in_source(t, key->ptr, key->len, &key_at) &&
      yt_in_source(t, value->value.ptr, value->value.len, &value_at)) {
    uint64_t *w = t->words + t->count;
    // The 2 is the value's kind, bit 3 tells a value in the source, bit 7 a quoted key: with both
    // set the payload is 2 + 8 + 128 = 138.
    w[0] = head(ZRN_YT_PAIR, 2 | (uint64_t{value->in_source != 0} << 3) | (uint64_t{value->key_quoted != 0} << 7));
    w[1] = yt_short_ref(key_at, key->len);
    w[2] = yt_short_ref(value_at, value->value.len);
    t->count += 3;
    return 1;
  }
  const uint64_t bits = 2 | (uint64_t{value->in_source != 0} << 3) | (uint64_t{value->key_quoted != 0} << 7);
  // The key may take a short reference if it can; the value is allowed one only when the engine
  // says it lies in the source.
  if (yt_put(t, head(ZRN_YT_PAIR, bits)) < 0 || yt_put_ref(t, key->ptr, key->len, true) < 0 ||
      yt_put_ref(t, value->value.ptr, value->value.len, value_short) < 0)
    return nomem(t);
  return 1;
}

}  // namespace

// The sink keeps the bare tape pointer and every callback set here gets it back as user, so the
// tape must outlive the sink's use.
zrn_sink yt_sink(zrn_ytape *tape) noexcept {
  zrn_sink sink{};
  // Tag ids are recorded; positions are not: errors carry the engine's own.
  sink.needs = ZRN_NEED_TAG_IDS | ZRN_NEED_QUOTED_PAIRS;
  sink.on_event = yt_on_event;
  sink.user = tape;
  sink.on_flow_build = yt_on_flow_build;
  sink.on_flow_commit = yt_on_flow_commit;
  sink.on_flow_rollback = yt_on_flow_rollback;
  sink.on_block_pair = yt_on_block_pair;
  sink.on_block_open = yt_on_block_open;
  sink.on_block_item = yt_on_block_item;
  sink.on_scalar = yt_on_scalar;
  return sink;
}
