// The direct JSON builder: validating and building are one pass. A text
// whose root is a container goes through the loop of the tape's one-pass
// builder, handing each record to a recorder that writes its node; the
// strict grammar walk, with the same recorder, takes the other texts and
// those the loop declines, and locates the fault of a text that is no JSON.
#include "doc/json_store.h"

#include <cstring>

#include "core/error.h"
#include "core/limits.h"
#include "doc/dom.h"
#include "doc/json_nodes.h"
#include "json/json_grammar.h"
#include "json/json_unescape.h"
#include "json/tape_fused.h"

namespace {

// The first backslash of text[0, len), or null. Most strings are short:
// those are read a word at a time here, the long ones by memchr.
inline const char *jb_backslash(const char *text, size_t len) noexcept {
  if (len > 32) return static_cast<const char *>(std::memchr(text, '\\', len));
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  size_t i = 0;
  for (; len - i >= 8; i += 8)
    if (const uint64_t hit = swar_eq_lowest(swar_load(p + i), '\\')) return text + i + swar_first_lane(hit);
  for (; i < len; ++i)
    if (p[i] == '\\') return text + i;
  return nullptr;
}

// The decoding of the string content text[0, len) whose first backslash is
// at backslash, in the arena: 1, 0 for an invalid escape, -1 when the arena
// cannot grow.
int jb_decode(zrn_dom *s, const char *text, size_t len, const char *backslash, zrn_span *out) noexcept {
  if (dom_str_room(s, len) < 0) return -1;
  const int64_t n = zrn_json_unescape(text, len, static_cast<size_t>(backslash - text), s->strings + s->strings_len);
  if (n < 0) return 0;
  *out = zrn_span_make(s->strings_len, static_cast<uint64_t>(n), true);
  s->strings_len += static_cast<uint32_t>(n);
  return 1;
}

// Why the recorder stopped writing nodes: the one-pass loop then stops, the
// grammar walk goes on to the end of the text regardless.
enum class jb_fault : uint8_t { none, nomem, refused };

struct jb_recorder {
  zrn_dom_builder *b;
  const char *text;
  jb_fault fault = jb_fault::none;
  size_t refused_at = 0;

  void open(uint8_t type) noexcept {
    if (fault != jb_fault::none) [[unlikely]]
      return;
    if (!zrn_json_place_open(b, type)) [[unlikely]]
      fault = jb_fault::nomem;
  }

  void close() noexcept {
    if (fault == jb_fault::none) [[likely]]
      --b->stack_depth;
  }

  void scalar(uint8_t type, size_t start, size_t len) noexcept {
    if (fault != jb_fault::none) [[unlikely]]
      return;
    // Texts are at most ZRN_TEXT_LIMIT bytes, so every offset fits a span.
    zrn_span value = len ? zrn_span_make(start, len, false) : 0;
    // The text lies in the store's source, so its span needs no check: the
    // decoding alone is shared with zrn_json_string_span.
    if (type == ZARNEL_TAPE_STRING && len) {
      const char *backslash = jb_backslash(text + start, len);
      if (backslash) {
        const int decoded = jb_decode(&b->store, text + start, len, backslash, &value);
        if (decoded != 1) [[unlikely]] {
          fault = decoded < 0 ? jb_fault::nomem : jb_fault::refused;
          refused_at = start - 1;
          return;
        }
      }
    }
    if (!zrn_json_place_scalar(b, type == ZARNEL_TAPE_STRING, zrn_json_scalar_tag(type), value)) [[unlikely]]
      fault = jb_fault::nomem;
  }
};

// The one-pass loop's output, which it takes by value: its records go to the
// recorder, whose state outlives the loop. Each call site passes a constant
// type, so the choice folds away; false stops the loop.
struct jb_loop_out {
  static constexpr bool checks_utf8 = false;
  jb_recorder *rec;
  bool put(uint32_t, uint8_t type, size_t start, size_t len) noexcept {
    if (type == ZARNEL_TAPE_ARRAY || type == ZARNEL_TAPE_OBJECT)
      rec->open(type);
    else if (type == ZARNEL_TAPE_END)
      rec->close();
    else if (type != ZARNEL_TAPE_HEAD)
      rec->scalar(type, start, len);
    return rec->fault == jb_fault::none;
  }
  void link(uint32_t, uint32_t) noexcept {}
};

// A build that did not finish the text, which the grammar walk then takes.
constexpr int k_jb_declined = -1;

int jb_not_json(size_t offset) noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, offset, "not strict JSON at byte %zu", offset);
  return ZARNEL_ERR_PARSE;
}

int jb_nomem() noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, "out of memory while building the nodes of a JSON text");
  return ZARNEL_ERR_NOMEM;
}

// ZARNEL_OK, or ZARNEL_ERR_ENCODING with the first ill-formed sequence recorded.
int jb_utf8(const zrn_text_kernels *k, const char *text, size_t len) noexcept {
  if (!k->gate_scan(text, len)) return ZARNEL_OK;
  const ptrdiff_t fault = k->utf8_fault(text, len, 0);
  if (fault < 0) return ZARNEL_OK;
  const auto at = static_cast<size_t>(fault);
  zrn_error_set(zrn_tls_error(), ZRN_ERR_ENCODING, 0, 0, at, "ill-formed UTF-8 at byte %zu", at);
  return ZARNEL_ERR_ENCODING;
}

// The status of a text the grammar took, from what the recorder met.
int jb_finish(const zrn_text_kernels *k, const jb_recorder &rec, const char *text, size_t len) noexcept {
  if (int status = jb_utf8(k, text, len)) return status;
  if (rec.fault == jb_fault::nomem) return jb_nomem();
  if (rec.fault == jb_fault::refused) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_INTERNAL, 0, 0, rec.refused_at,
                  "internal error: the JSON builder refused the valid string at byte %zu", rec.refused_at);
    return ZARNEL_ERR_ABORTED;
  }
  return ZARNEL_OK;
}

// The container at text[root] through the one-pass loop: the status, or k_jb_declined.
int jb_build_fused(const zrn_text_kernels *k, zrn_dom_builder *b, const char *text, size_t len,
                   size_t root) noexcept {
  jb_recorder rec{b, text};
  uint64_t records = 0;
  ptrdiff_t unchecked = 0;  // the text's UTF-8 is checked whole when the build is done
  const int built = tf_build<jb_loop_out, true>(k, reinterpret_cast<const unsigned char *>(text), len, root, 0,
                                                zrn_tape_reader::suited, jb_loop_out{&rec}, &records, &unchecked);
  if (rec.fault == jb_fault::nomem) return jb_nomem();
  return built == ZRN_TAPE_BUILT ? jb_finish(k, rec, text, len) : k_jb_declined;
}

// The whole text through the grammar walk: the status, the reason recorded.
int jb_build_walk(const zrn_text_kernels *k, zrn_dom_builder *b, const char *text, size_t len) noexcept {
  jb_recorder rec{b, text};
  size_t fail = 0;
  // The tape's limit, which the one-pass loop has too.
  if (!jg_walk<ZRN_JSON_TAPE_DEPTH_MAX>(k, reinterpret_cast<const unsigned char *>(text), len, rec, &fail))
    return jb_not_json(fail);
  return jb_finish(k, rec, text, len);
}

// A builder over an empty store for the text; 0, or -1 when out of memory.
int jb_setup(zrn_dom_builder *b, const zrn_allocator *alloc, const char *text, size_t len) noexcept {
  if (zrn_dom_builder_init(b, alloc) < 0) return -1;
  zrn_dom *s = &b->store;
  s->source = text;
  s->source_len = len;
  s->input_len = len;
  // JSON texts hold one node per 6 to 30 bytes as a rule; denser ones grow
  // the array, and texts with many escapes the arena.
  zrn_dom_reserve(s, len / 8 + 64, len / 16 + 256);
  dom_child_cache_drop(s);
  return 0;
}

}  // namespace

int zrn_json_string_span(zrn_dom *store, const char *content, size_t len, zrn_span *out) noexcept {
  const char *backslash = jb_backslash(content, len);
  if (!backslash) return dom_text_span(store, content, static_cast<uint32_t>(len), true, out) < 0 ? -1 : 1;
  return jb_decode(store, content, len, backslash, out);
}

int zrn_json_store(const char *text, size_t len, const zrn_allocator *alloc, zrn_dom **out) noexcept {
  *out = nullptr;
  if (!text && len) return ZARNEL_ERR_ARGUMENT;
  if (int status = zrn_check_text_length(len)) return status;
  if (!text) return jb_not_json(0);
  // The builder's levels take some 9 KB that only the build needs: on the stack.
  zrn_dom_builder builder;
  if (jb_setup(&builder, alloc, text, len) < 0) return jb_nomem();
  const zrn_text_kernels *k = zrn_text_active();
  const size_t root = js_skip_ws(reinterpret_cast<const unsigned char *>(text), len, 0);
  int status = k_jb_declined;
  if (root < len && (text[root] == '[' || text[root] == '{')) {
    status = jb_build_fused(k, &builder, text, len, root);
    if (status == k_jb_declined) {
      zrn_dom_builder_abandon(&builder);
      if (jb_setup(&builder, alloc, text, len) < 0) return jb_nomem();
    }
  }
  if (status == k_jb_declined) status = jb_build_walk(k, &builder, text, len);
  if (status != ZARNEL_OK) {
    zrn_dom_builder_abandon(&builder);
    return status;
  }
  zrn_dom *s = &builder.store;
  // The budget bounds what the text could make the build do; later edits are the caller's to size.
  s->input_len = 0;
  zrn_dom_trim(s);
  *out = zrn_dom_builder_finish(&builder);
  return *out ? ZARNEL_OK : jb_nomem();
}
