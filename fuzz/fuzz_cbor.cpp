// CBOR decoding on any input, and the encoder as its inverse: an item that
// decodes is encoded again (unless a map repeats a key), the encoding
// decodes to the same tree, and encoding that tree gives the same bytes.
// With keys sorted, the sorted encoding is the same from either tree and
// is its own encoding unsorted.
//
// First byte: bit 0 decodes strictly, bit 1 also checks sorted keys. The rest is the item.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <vozarezaz.h>

#include "cbor/cbor_support.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

std::string encoded(zarnel_document *doc, unsigned flags, bool *duplicate) {
  size_t len = 0;
  uint8_t *out = zarnel_cbor_encode(doc, flags, &len);
  if (!out) {
    unsigned line, column;
    *duplicate = std::strstr(zarnel_last_error(&line, &column), "appears twice") != nullptr;
    return {};
  }
  std::string bytes(reinterpret_cast<char *>(out), len);
  zarnel_free(out);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const int strict = data[0] & 1;
  const unsigned flags = data[0] & 2 ? ZARNEL_CBOR_SORT_KEYS : 0u;
  const std::string item(reinterpret_cast<const char *>(data + 1), size - 1);
  int status = -1;
  zarnel_document *doc = zarnel_cbor_decode(item.data(), item.size(), strict, &status);
  require((doc != nullptr) == (status == ZARNEL_OK));
  if (!doc) return 0;
  const std::string tree = cbor_show(zarnel_document_root(doc, 0));
  bool duplicate = false;
  const std::string once = encoded(doc, 0, &duplicate);
  const std::string sorted = flags ? encoded(doc, flags, &duplicate) : std::string();
  zarnel_document_free(doc);
  if (once.empty()) {
    require(duplicate && sorted.empty());
    return 0;
  }
  zarnel_document *again = zarnel_cbor_decode(once.data(), once.size(), strict, &status);
  require(again != nullptr);
  require(cbor_show(zarnel_document_root(again, 0)) == tree);
  require(encoded(again, 0, &duplicate) == once);
  if (flags) {
    require(encoded(again, flags, &duplicate) == sorted);
    zarnel_document *in_order = zarnel_cbor_decode(sorted.data(), sorted.size(), strict, &status);
    require(in_order != nullptr);
    require(encoded(in_order, 0, &duplicate) == sorted);
    zarnel_document_free(in_order);
  }
  zarnel_document_free(again);
  return 0;
}
