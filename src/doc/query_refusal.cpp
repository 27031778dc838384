// The messages a typed reader leaves when it gives no value: what was asked
// and what was found.
#include "doc/query_refusal.h"

#include "core/error.h"
#include "text/utf8_step.h"

namespace {

// Bytes of a text that a message shows, and the most they can take written
// out: every byte escaped, and "...".
constexpr size_t k_quoted_bytes = 40;
constexpr size_t k_quoted_max = k_quoted_bytes * 4 + 3;
static_assert(sizeof "integer out of range: ''" + k_quoted_max <= ZRN_ERROR_MESSAGE_SIZE,
              "the longest message is never cut");

// How a message names the value each reader asks for.
const char *wanted_name(unsigned tag) noexcept {
  switch (tag) {
    case ZARNEL_TAG_INT:
      return "an integer";
    case ZARNEL_TAG_FLOAT:
      return "a float";
    default:
      return "a boolean";
  }
}

// How a message names a node that is not a scalar.
const char *kind_name(unsigned kind) noexcept {
  switch (kind) {
    case ZARNEL_NODE_SEQUENCE:
      return "a sequence";
    case ZARNEL_NODE_MAPPING:
      return "a mapping";
    default:
      return "an alias";
  }
}

void note(const char *message) noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "%s", message);
}

// Escapes of the control bytes that have a short form.
char short_escape(unsigned char c) noexcept {
  switch (c) {
    case '\n':
      return 'n';
    case '\t':
      return 't';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

size_t put_hex(char *dst, unsigned char c) noexcept {
  static const char k_hex[] = "0123456789ABCDEF";
  dst[0] = '\\';
  dst[1] = 'x';
  dst[2] = k_hex[c >> 4];
  dst[3] = k_hex[c & 15];
  return 4;
}

// Writes text[0, len) for a message into dst, NUL-terminated: cut after at
// most k_quoted_bytes bytes at a character boundary, with "..." when cut, and
// control bytes and ill-formed or invisible sequences escaped (\n, \t, \r,
// else \xNN a byte).
void quote_text(char (&dst)[k_quoted_max + 1], const char *text, size_t len) noexcept {
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  size_t in = 0, out = 0;
  while (in < len) {
    const unsigned char c = t[in];
    bool escape = c < 0x20 || c == 0x7F;
    const uint64_t step = c < 0x80 ? 1 : zrn_utf8_step(t, in, len, &escape);
    if (in + step > k_quoted_bytes) break;
    if (!escape) {
      for (uint64_t k = 0; k < step; ++k) dst[out++] = static_cast<char>(t[in + k]);
    } else if (const char e = short_escape(c)) {
      dst[out++] = '\\';
      dst[out++] = e;
    } else {
      for (uint64_t k = 0; k < step; ++k) out += put_hex(dst + out, t[in + k]);
    }
    in += step;
  }
  if (in < len)
    for (int k = 0; k < 3; ++k) dst[out++] = '.';
  dst[out] = '\0';
}

}  // namespace

const zrn_node *zrn_reader_scalar(const zarnel_node *h, const void *out, unsigned tag, int *status) noexcept {
  *status = ZARNEL_ERR_ARGUMENT;
  const zrn_dom *s = zrn_handle_store(h);
  if (!s || !out) {
    note(s ? "null output pointer" : "bad node handle");
    return nullptr;
  }
  *status = ZARNEL_ERR_PARSE;
  const uint32_t i =
      zrn_node_kind(s->nodes[h->index]) == ZARNEL_NODE_ALIAS ? zrn_alias_answer(h, s) : h->index;
  if (i == ZRN_NONE) return nullptr;  // the chain's fault is recorded
  const zrn_node &n = s->nodes[i];
  if (zrn_node_kind(n) != ZARNEL_NODE_SCALAR) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "not a scalar: %s", kind_name(zrn_node_kind(n)));
    return nullptr;
  }
  if (n.tag_id != tag) {
    zrn_reader_refuse_text(s, n, tag);
    return nullptr;
  }
  return &n;
}

int zrn_reader_refuse_text(const zrn_dom *s, const zrn_node &n, unsigned tag) noexcept {
  char quoted[k_quoted_max + 1];
  const char *text = zrn_dom_text(s, n.value);
  const uint32_t len = zrn_span_len(n.value);
  quote_text(quoted, text, len);
  // An integer the schema takes for one that the reader refuses has too many digits.
  if (tag == ZARNEL_TAG_INT && n.tag_id == ZARNEL_TAG_INT && dom_resolve(s, text, len) == ZARNEL_TAG_INT)
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "integer out of range: '%s'", quoted);
  else
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "not %s: '%s'", wanted_name(tag), quoted);
  return ZARNEL_ERR_PARSE;
}
