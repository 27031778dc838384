// Node properties: tags in a form the parser expands back to the same text,
// anchors, and aliases.
#include "core/error.h"
#include "emit/emit.h"

namespace {

struct byte_set {
  uint8_t v[256];
};

constexpr byte_set make_set(const char *extra) {
  byte_set t{};
  for (int c = 'a'; c <= 'z'; ++c) t.v[c] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) t.v[c] = 1;
  for (int c = '0'; c <= '9'; ++c) t.v[c] = 1;
  for (; *extra; ++extra) t.v[static_cast<unsigned char>(*extra)] = 1;
  return t;
}

// Inside !<...> everything up to '>' or a blank belongs to the tag.
constexpr byte_set k_verbatim = make_set("@!$&'()*+,-./:;=?~");
// After a lone '!' a '!' would make a named handle and ',' ends the tag.
constexpr byte_set k_local = make_set("@$&'()*+-./:;=?~");

constexpr char k_hex_upper[] = "0123456789ABCDEF";

void put_escaped(zrn_writer *w, const char *text, uint32_t len, const byte_set &keep) noexcept {
  uint32_t run = 0;
  for (uint32_t i = 0; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (keep.v[c]) continue;
    wr_put(w, text + run, i - run);
    const char esc[3] = {'%', k_hex_upper[c >> 4], k_hex_upper[c & 15]};
    wr_put(w, esc, 3);
    run = i + 1;
  }
  wr_put(w, text + run, len - run);
}

void put_decimal(zrn_writer *w, uint32_t v) noexcept {
  char buf[10];
  int n = 0;
  do {
    buf[9 - n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  wr_put(w, buf + 10 - n, static_cast<uint64_t>(n));
}

}  // namespace

void emit_tag(zrn_writer *w, const char *tag, uint32_t len) noexcept {
  if (len && tag[0] == '!') {
    wr_byte(w, '!');
    put_escaped(w, tag + 1, len - 1, k_local);
    return;
  }
  wr_put(w, "!<", 2);
  put_escaped(w, tag, len, k_verbatim);
  wr_byte(w, '>');
}

void emit_anchor_name(zrn_emitter *e, zrn_name_view name) noexcept {
  const char *text = name.text;
  const uint32_t len = name.len;
  if (!e->have_names) {
    wr_put(e->w, text, len);
    return;
  }
  int64_t id = zrn_nametab_get(&e->anchor_names, text, len);
  if (id < 0) {
    id = e->anchor_next;
    if (!zrn_nametab_set(&e->anchor_names, text, len, e->anchor_next++)) {
      em_fail(e, ZRN_ERR_NOMEM, nullptr);
      return;
    }
  }
  wr_byte(e->w, 'a');
  put_decimal(e->w, static_cast<uint32_t>(id));
}

void emit_props_line(zrn_emitter *e, const zrn_node &n) noexcept {
  const uint32_t tag_len = zrn_span_len(zrn_node_tag(e->dom, n));
  if (tag_len) emit_tag(e->w, em_text(e, zrn_node_tag(e->dom, n)), tag_len);
  const zrn_name_view anchor = em_anchor(e, n);
  if (anchor.len) {
    if (tag_len) wr_byte(e->w, ' ');
    wr_byte(e->w, '&');
    emit_anchor_name(e, anchor);
  }
}

void emit_props_spaced(zrn_emitter *e, const zrn_node &n) noexcept {
  if (!em_has_props(e, n)) return;
  emit_props_line(e, n);
  wr_byte(e->w, ' ');
}

void emit_alias(zrn_emitter *e, const zrn_node &n) noexcept {
  // The anchor of the node it stands for is the name the parser will look
  // up; the alias keeps its stored name only when that node has none.
  zrn_name_view name{em_text(e, n.value), zrn_span_len(n.value)};
  const uint32_t target = zrn_alias_end(e->dom, static_cast<uint32_t>(&n - e->dom->nodes));
  if (target != ZRN_NONE) {
    const zrn_name_view anchor = em_anchor(e, e->dom->nodes[target]);
    if (anchor.len) name = anchor;
  }
  wr_byte(e->w, '*');
  emit_anchor_name(e, name);
}
