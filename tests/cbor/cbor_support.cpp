/*
 * Turns CBOR items and YAML texts into short strings that a test can compare with one expected
 * text. For decoding, hex becomes bytes, the bytes become a document, and cbor_show walks its tree
 * recursively while with_tags wraps each finished item in its tags. For encoding, a YAML text is
 * parsed, encoded and shown as hex. Failures come back as texts too, so the caller has no status
 * to check. Documents and encoded buffers are freed before the functions return.
 */
#include "cbor/cbor_support.h"

#include "support/hex_text.h"

#include <cstdlib>
#include <cstring>

namespace {

// A null pointer must not reach the std::string constructor; it counts as an empty text.
std::string text_of(const char *p, size_t n) {
  return p ? std::string(p, n) : std::string();
}

std::string base64_bytes(const std::string &text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned acc = 0, bits = 0;
  for (char c : text) {
    const size_t v = alphabet.find(c);
    // Padding and line breaks are skipped. "AQ8=" gives the values 0, 16 and 60, that is 18 bits:
    // the bytes 01 and 0f, with two bits left over and dropped.
    if (v == std::string::npos) continue;
    acc = acc << 6 | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// The item between the tags of a tag text "1 2": 1(2(item)).
std::string with_tags(const std::string &tags, const std::string &item) {
  if (tags.empty()) return item;
  std::string open, close;
  size_t start = 0;
  // The last tag sets start to size + 1, which ends the loop: "1 2" is read at 0 and 2, then start
  // is 4.
  while (start <= tags.size()) {
    size_t end = tags.find(' ', start);
    if (end == std::string::npos) end = tags.size();
    open += tags.substr(start, end - start) + "(";
    close += ")";
    start = end + 1;
  }
  return open + item + close;
}

}  // namespace

std::string cbor_hex_bytes(const std::string &hex) { return bytes_of_hex(hex); }

std::string cbor_bytes_hex(const std::string &bytes) { return hex_of_bytes(bytes); }

std::string cbor_show(const zarnel_node *node) {
  size_t n = 0;
  const char *t = zarnel_node_tag(node, &n);
  std::string tags = text_of(t, n);
  std::string item;
  switch (zarnel_node_kind(node)) {
    case ZARNEL_NODE_SEQUENCE: {
      item = "[";
      for (size_t i = 0; i < zarnel_node_seq_count(node); ++i)
        item += (i ? ", " : "") + cbor_show(zarnel_node_seq_at(node, i));
      item += "]";
      break;
    }
    case ZARNEL_NODE_MAPPING: {
      item = "{";
      for (size_t i = 0; i < zarnel_node_map_count(node); ++i) {
        zarnel_node *k = nullptr, *v = nullptr;
        zarnel_node_map_at(node, i, &k, &v);
        item += (i ? ", " : "") + cbor_show(k) + ": " + cbor_show(v);
      }
      item += "}";
      break;
    }
    case ZARNEL_NODE_SCALAR: {
      const char *v = zarnel_node_value(node, &n);
      const std::string value = text_of(v, n);
      const int id = zarnel_node_tag_id(node);
      if (id == ZARNEL_TAG_BINARY) {
        item = "h'" + cbor_bytes_hex(base64_bytes(value)) + "'";
        // A byte string without CBOR tags carries this tag alone, and h'' already says as much.
        // Any other tag text is kept and shown around the item.
        if (tags == "tag:yaml.org,2002:binary") tags.clear();
      } else if (id == ZARNEL_TAG_STR && zarnel_node_style(node) != ZARNEL_STYLE_PLAIN) {
        item = "\"";
        for (char c : value) item += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        item += "\"";
      } else {
        item = value;
      }
      break;
    }
    // An alias is named but not followed, so the recursion stops here.
    default:
      item = "*alias";
  }
  return with_tags(tags, item);
}

std::string cbor_decode_show(const std::string &hex, int strict) {
  const std::string bytes = cbor_hex_bytes(hex);
  int status = -1;
  zarnel_document *doc = zarnel_cbor_decode(bytes.data(), bytes.size(), strict, &status);
  if (!doc) return "error " + std::to_string(status);
  // The text is built before the document is freed, as the nodes belong to it.
  std::string shown = cbor_show(zarnel_document_root(doc, 0));
  zarnel_document_free(doc);
  return shown;
}

std::string cbor_encode_yaml(const std::string &yaml, unsigned flags) {
  int status = -1;
  zarnel_document *doc = zarnel_parse(yaml.data(), yaml.size(), &status);
  if (!doc) return "parse error " + std::to_string(status);
  size_t len = 0;
  uint8_t *out = zarnel_cbor_encode(doc, flags, &len);
  zarnel_document_free(doc);
  if (!out) {
    unsigned line = 0, column = 0;
    const char *m = std::strstr(zarnel_last_error(&line, &column), "(status ");
    // "(status " has 8 characters, so the digit after it is taken, and just one.
    return m ? "error " + std::string(m + 8, 1) : "error";
  }
  std::string hex = cbor_bytes_hex(std::string(reinterpret_cast<char *>(out), len));
  zarnel_free(out);
  return hex;
}
