// Node properties (anchors and tags), tag expansion and aliases.
#include <cstring>

#include "engine/chartype.h"
#include "engine/engine.h"
#include "text/utf8_validate.h"

namespace {

// The expansion of the "!!" handle.
constexpr char k_standard_prefix[] = "tag:yaml.org,2002:";
// sizeof counts the terminating zero, which must not end up inside an expanded tag.
constexpr uint32_t k_standard_prefix_len = sizeof k_standard_prefix - 1;

// Returns the first offset from i on that holds a name-ending byte, or the size of the text. A
// result equal to i means an empty name, which e_props_read refuses for an anchor.
uint64_t name_end(const zrn_engine *e, uint64_t i) noexcept {
  while (i < e->cur.size && !zrn_ct(e_byte_at(e, i), ZRN_CT_NAME_END)) ++i;
  return i;
}

// The value of a hex digit, or -1. Setting bit 0x20 folds upper case into lower: 'B' becomes 'b',
// which gives 1 + 10 = 11.
int hex(unsigned char c) noexcept {
  if (zrn_ct(c, ZRN_CT_DIGIT)) return c - '0';
  if (zrn_ct(c, ZRN_CT_HEX)) return (c | 0x20) - 'a' + 10;
  return -1;
}

bool has_escape(const char *t, uint32_t len) noexcept {
  // Written as p + 2 < len because len is unsigned: len - 2 would wrap for a tag shorter than two
  // bytes.
  for (uint32_t p = 0; p + 2 < len; ++p)
    if (t[p] == '%' && hex(static_cast<unsigned char>(t[p + 1])) >= 0 &&
        hex(static_cast<unsigned char>(t[p + 2])) >= 0)
      return true;
  return false;
}

// Replaces every %XX of the tag by its byte, in the pool.
zrn_slice decode_escapes(zrn_engine *e, zrn_slice tag, int *failed) noexcept {
  // Without an escape the very same slice goes back, and read_tag relies on it: an unchanged
  // pointer tells it that nothing was decoded and no UTF-8 check is due.
  if (!has_escape(tag.ptr, tag.len)) return tag;
  // Decoding only shrinks a text, three bytes to one, so the tag's own length is room enough.
  auto *out = static_cast<char *>(zrn_pool_alloc(e->pool, tag.len, 16));
  if (!out) {
    *failed = 1;
    return tag;
  }
  uint32_t n = 0;
  for (uint32_t p = 0; p < tag.len; ++p) {
    // A '%' without two hex digits after it is no error: it is copied as it stands. In "a%21b" the
    // digits give 2 * 16 + 1 = 33, so the five bytes become the three of "a!b".
    int hi = p + 2 < tag.len && tag.ptr[p] == '%' ? hex(static_cast<unsigned char>(tag.ptr[p + 1])) : -1;
    int lo = hi >= 0 ? hex(static_cast<unsigned char>(tag.ptr[p + 2])) : -1;
    if (lo >= 0) {
      out[n++] = static_cast<char>(hi * 16 + lo);
      p += 2;
    } else {
      out[n++] = tag.ptr[p];
    }
  }
  return zrn_slice{out, n};
}

// The handle of a shorthand tag: "!!", "!name!" or the primary "!".
uint32_t handle_length(const char *tag, uint32_t len) noexcept {
  if (len >= 2 && tag[1] == '!') return 2;
  for (uint32_t i = 1; i < len; ++i) {
    if (tag[i] == '!') return i + 1;
    unsigned char c = static_cast<unsigned char>(tag[i]);
    // A byte that no handle name may hold ends the search, so a later '!' belongs to the suffix.
    // "!e!x" has a handle of length 3, while "!ex" falls back to the primary one of length 1.
    if (!zrn_ct(c, ZRN_CT_ALPHA | ZRN_CT_DIGIT) && c != '-') break;
  }
  return 1;
}

// Joins a and b in the pool. On failure the returned slice is only a placeholder: the caller must
// look at *failed before it uses the result.
zrn_slice concat(zrn_engine *e, const char *a, uint32_t alen, const char *b, uint32_t blen,
                 int *failed) noexcept {
  // Summed in 64 bits, so that two 32-bit lengths cannot wrap into an allocation that is too
  // small.
  uint64_t n = uint64_t{alen} + blen;
  auto *out = static_cast<char *>(zrn_pool_alloc(e->pool, n ? n : 1, 16));
  if (!out) {
    *failed = 1;
    return zrn_slice{a, alen};
  }
  std::memcpy(out, a, alen);
  std::memcpy(out + alen, b, blen);
  return zrn_slice{out, static_cast<uint32_t>(n)};
}

// Reads the tag at the '!' under the engine's position and leaves the position just past it. The
// raw token is expanded first and its escapes decoded second, so escapes in a %TAG prefix are
// decoded as well. Every failure is reported at the '!'.
int read_tag(zrn_engine *e, zrn_slice *tag) noexcept {
  uint64_t bang = e->cur.pos;
  zrn_slice token;
  if (bang + 1 < e->cur.size && e->cur.text[bang + 1] == '<') {
    uint64_t i = bang + 2;
    while (i < e->cur.size && e->cur.text[i] != '>' && !zrn_ct(e_byte_at(e, i), ZRN_CT_BLANK | ZRN_CT_BREAK))
      ++i;
    // The verbatim form must close before a blank, a break or the end of the text, and "!<>" names
    // nothing.
    if (i >= e->cur.size || e->cur.text[i] != '>' || i == bang + 2) return e_fail(e, ZRN_ERR_STATE, bang);
    token = zrn_slice{e->cur.text + bang, static_cast<uint32_t>(i + 1 - bang)};
    e->cur.pos = i + 1;
  } else {
    uint64_t end = name_end(e, bang + 1);
    token = zrn_slice{e->cur.text + bang, static_cast<uint32_t>(end - bang)};
    e->cur.pos = end;
  }
  int failed = 0;
  zrn_slice expanded = e_resolve_tag_raw(e, token.ptr, token.len, &failed);
  // e_resolve_tag_raw reports an undeclared handle through this flag rather than through failed.
  // It is cleared before failing, so that it cannot be taken for the fault of a later tag.
  if (e->doc.handle_flag) {
    e->doc.handle_flag = 0;
    return e_fail(e, ZRN_ERR_STATE, bang);
  }
  const zrn_slice decoded = failed ? expanded : decode_escapes(e, expanded, &failed);
  if (failed) return e_fail(e, ZRN_ERR_NOMEM, bang);
  // The text is UTF-8, but its escapes may stand for any bytes: what they
  // make must be UTF-8 too, as every other text handed out is.
  if (decoded.ptr != expanded.ptr && !zrn_utf8_validate(decoded.ptr, decoded.len, nullptr, 0))
    return e_fail_message(e, ZRN_ERR_STATE, bang, "tag escapes that do not make UTF-8");
  *tag = decoded;
  return ZRN_OK;
}

}  // namespace

zrn_slice e_resolve_tag_raw(zrn_engine *e, const char *tag, unsigned len, int *failed) noexcept {
  // The verbatim form skips handles altogether: only the "!<" and the ">" are cut off, three bytes
  // in all.
  if (len >= 3 && tag[1] == '<') return zrn_slice{tag + 2, len - 3};
  uint32_t handle = handle_length(tag, len);
  // The document's own handles are searched before the built-in one, so a %TAG line can redefine
  // "!!" and "!" too. With "!e!" declared as "p:", the tag "!e!x" becomes "p:x".
  for (int32_t i = 0; i < e->doc.tag_count; ++i) {
    const zrn_tag_handle &h = e->doc.tag_handles[i];
    if (h.handle.len == handle && std::memcmp(h.handle.ptr, tag, handle) == 0)
      return concat(e, h.prefix.ptr, h.prefix.len, tag + handle, len - handle, failed);
  }
  if (handle == 2) return concat(e, k_standard_prefix, k_standard_prefix_len, tag + 2, len - 2, failed);
  // A named handle needs its %TAG line; "!name!" with nothing after it is left as written.
  if (handle > 2 && handle < len) e->doc.handle_flag = 1;
  return zrn_slice{tag, len};
}

// Takes an anchor and a tag in either order and stops at the first byte that begins neither, a
// line break included. Both slices must come in empty or hold what was already read for the node,
// since their lengths tell a second property from a first.
int e_props_read(zrn_engine *e, zrn_slice *anchor, zrn_slice *tag) noexcept {
  for (;;) {
    e_skip_blanks(e);
    if (e->cur.pos >= e->cur.size) return ZRN_OK;
    char c = e->cur.text[e->cur.pos];
    if (c == '&') {
      uint64_t start = e->cur.pos + 1;
      uint64_t end = name_end(e, start);
      // One anchor per node.
      if (end == start || anchor->len) return e_fail(e, ZRN_ERR_STATE, anchor->len ? e->cur.pos : start);
      *anchor = zrn_slice{e->cur.text + start, static_cast<uint32_t>(end - start)};
      e->cur.pos = end;
    } else if (c == '!') {
      // One tag per node.
      if (tag->len) return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
      if (read_tag(e, tag) < 0) return ZRN_FAIL;
    } else {
      return ZRN_OK;
    }
  }
}

// Gives the anchor the next id and records it under its name for e_alias to find. The name must
// point into the engine's text, as a failure is placed by its distance from the start of it.
int e_new_anchor(zrn_engine *e, zrn_slice anchor, uint32_t *id) noexcept {
  if (e->anchors_unsized) {
    e->anchors_unsized = 0;
    // This anchor and the '&' bytes after it bound the anchors of the run. A
    // table that cannot grow now grows later, when an anchor needs the room.
    const uint64_t pos = e->cur.pos < e->cur.size ? e->cur.pos : e->cur.size;
    zrn_nametab_presize(&e->anchors, 1 + e->kernels->count_char(e->cur.text + pos, e->cur.size - pos, '&'));
  }
  // Ids start at 1, because e_alias takes anything not above 0 as unknown. A counter that wraps to
  // 0 therefore fails instead of handing out that id.
  uint32_t next = e->anchor_counter + 1;
  if (next == 0 || !zrn_nametab_set(&e->anchors, anchor.ptr, anchor.len, next))
    return e_fail(e, ZRN_ERR_NOMEM, static_cast<uint64_t>(anchor.ptr - e->cur.text));
  // The counter moves only once the name is in the table, so a failed insertion uses up no id.
  e->anchor_counter = next;
  *id = next;
  return ZRN_OK;
}

// Reads the alias at the '*' under the position. Its anchor must already be in the table, so an
// alias cannot refer to one that comes later in the text.
int e_alias(zrn_engine *e, zrn_event *event) noexcept {
  uint64_t star = e->cur.pos;
  uint64_t i = star + 1;
  for (; i < e->cur.size; ++i) {
    unsigned char c = e_byte_at(e, i);
    if (zrn_ct(c, ZRN_CT_NAME_END)) break;
    // A ':' ends the name only where it can be a key's indicator: "*a b" and "*a: b" both name
    // "a", while in "*a:b" the ':' is part of the name.
    if (c == ':' && i + 1 < e->cur.size && zrn_ct(e_byte_at(e, i + 1), ZRN_CT_BLANK | ZRN_CT_FLOW)) break;
  }
  if (i == star + 1) return e_fail(e, ZRN_ERR_STATE, star);
  zrn_slice name{e->cur.text + star + 1, static_cast<uint32_t>(i - star - 1)};
  int64_t id = zrn_nametab_get(&e->anchors, name.ptr, name.len);
  if (id <= 0) return e_fail(e, ZRN_ERR_ALIAS, star);
  e_event_init(e, event, ZARNEL_EVENT_ALIAS, star, i);
  event->value = name;
  event->in_source = 1;
  event->anchor_id = static_cast<uint32_t>(id);
  e->cur.pos = i;
  e_skip_blanks(e);
  return ZRN_OK;
}
