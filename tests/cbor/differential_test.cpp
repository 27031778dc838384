// The decoder and encoder against two independent CBOR decoders, libcbor
// and Python's cbor2, where they are installed: generated items and their
// mutations decode to the same values, and fail where they fail; every
// encoding of a decoded document decodes, in both, to the value it came
// from; with sorted keys, each map's keys are in the bytewise order of
// their encodings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cbor/cbor_support.h"

#if VOZAREZAZ_TEST_LIBCBOR
#include <cbor.h>
#endif

namespace {

// MARK: the values, in one notation for every decoder

std::string float_text(double v) {
  // One spelling for any sign and payload; printf could give nan or -nan, and the peers' texts are
  // compared as strings.
  if (std::isnan(v)) return "NaN";
  char buf[40];
  // Seventeen significant digits tell any two doubles apart. The Python script formats with the
  // same pattern, so a change here must be made there too.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string tagged(const char *tags, uint32_t len, const std::string &item) {
  // Null means no tags. The chain is outermost first: "21 1000" gives 21(1000(item)).
  if (!tags) return item;
  std::string open, close;
  std::string chain(tags, len);
  size_t start = 0;
  for (;;) {
    const size_t end = chain.find(' ', start);
    // For the last number end is npos, so the length is not computed from it.
    open += chain.substr(start, end == std::string::npos ? std::string::npos : end - start) + "(";
    close += ")";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return open + item + close;
}

// Our decoder's items in the notation: a stack of open containers.
struct shown {
  // These four vectors run in step, one entry for each open container: on_open pushes to all of
  // them and on_close pops from all.
  std::vector<std::string> open;  // text so far of each open container
  std::vector<bool> is_map;
  std::vector<uint64_t> count;
  std::vector<std::string> tags;
  // The text of the whole item, set by add when no container is open.
  std::string done;
  // libcbor refuses the tags 6 to 20 and the simple values but false, true,
  // null and undefined, all well-formed.
  bool beyond_libcbor = false;
  // A tag outside the generator's, to which a peer may give a meaning and refuse the item.
  bool other_tags = false;

  void note_tags(const char *chain, uint32_t len) {
    if (!chain) return;
    std::string text(chain, len);
    size_t start = 0;
    while (start < text.size()) {
      // The number ends at the blank, where strtoull stops; text is a terminated copy, which the
      // callback's pointer and length do not promise.
      const unsigned long long n = std::strtoull(text.c_str() + start, nullptr, 10);
      if (n >= 6 && n <= 20) beyond_libcbor = true;
      // The numbers must stay those of generator::tags, or generated tags would be taken for
      // foreign ones.
      if (!(n >= 21 && n <= 23) && n != 1000 && n != 70000 && n != 4294967301u) other_tags = true;
      const size_t blank = text.find(' ', start);
      start = blank == std::string::npos ? text.size() : blank + 1;
    }
  }

  void add(const std::string &item) {
    if (open.empty()) {
      done = item;
      return;
    }
    std::string &o = open.back();
    // In a map keys and values are counted alike, so an odd n is a value and follows ": ", while
    // an even n above zero starts the next pair with ", ".
    const uint64_t n = count.back()++;
    if (n) o += is_map.back() && (n & 1) ? ": " : ", ";
    o += item;
  }
};

shown *as_shown(void *user) {
  return static_cast<shown *>(user);
}

int on_text(void *user, const char *text, uint32_t len, unsigned, int, const char *tags, uint32_t tags_len) {
  as_shown(user)->note_tags(tags, tags_len);
  // The length test keeps memcmp inside the text. Strings arrive through on_str, so a string that
  // happens to read "simple(" does not set the flag.
  if (len > 7 && std::memcmp(text, "simple(", 7) == 0) as_shown(user)->beyond_libcbor = true;
  as_shown(user)->add(tagged(tags, tags_len, std::string(text, len)));
  return 1;
}
int on_int(void *user, int negative, uint64_t magnitude, unsigned high, const char *tags, uint32_t tags_len) {
  as_shown(user)->note_tags(tags, tags_len);
  std::string digits;
  // The magnitude can need 65 bits: the smallest CBOR integer is -2^64, which comes as high 1 and
  // magnitude 0.
  unsigned __int128 v = (static_cast<unsigned __int128>(high) << 64) | magnitude;
  // The loop runs at least once, so zero gives "0" and not an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v);
  as_shown(user)->add(tagged(tags, tags_len, (negative ? "-" : "") + digits));
  return 1;
}
int on_float(void *user, double value, int, const char *tags, uint32_t tags_len) {
  as_shown(user)->note_tags(tags, tags_len);
  as_shown(user)->add(tagged(tags, tags_len, float_text(value)));
  return 1;
}
int on_str(void *user, const char *bytes, uint32_t len, int, int, const char *tags, uint32_t tags_len) {
  as_shown(user)->note_tags(tags, tags_len);
  // Hex keeps quotes, commas and control characters out of the notation, and the prefix t or h
  // keeps texts and byte strings apart.
  as_shown(user)->add(tagged(tags, tags_len, "t'" + cbor_bytes_hex(std::string(bytes, len)) + "'"));
  return 1;
}
int on_bytes(void *user, const char *bytes, uint32_t len, int, int, const char *tags, uint32_t tags_len) {
  as_shown(user)->note_tags(tags, tags_len);
  as_shown(user)->add(tagged(tags, tags_len, "h'" + cbor_bytes_hex(std::string(bytes, len)) + "'"));
  return 1;
}
int on_open(void *user, int is_map, uint64_t, const char *tags, uint32_t tags_len) {
  as_shown(user)->note_tags(tags, tags_len);
  shown *s = as_shown(user);
  s->open.push_back(is_map ? "{" : "[");
  s->is_map.push_back(is_map != 0);
  s->count.push_back(0);
  // Tags go around the finished container, so they are copied and kept until on_close.
  s->tags.push_back(tags ? std::string(tags, tags_len) : std::string());
  return 1;
}
int on_close(void *user, int is_map) {
  shown *s = as_shown(user);
  // The text and the tags are taken before the pops, and the pops come before add: add then writes
  // to the parent, or to done when this was the outermost container.
  std::string item = s->open.back() + (is_map ? "}" : "]");
  const std::string tags = s->tags.back();
  s->open.pop_back();
  s->is_map.pop_back();
  s->count.pop_back();
  s->tags.pop_back();
  // An empty tag text must become null, as tagged would make a pair of parentheses from an empty
  // chain.
  s->add(tagged(tags.empty() ? nullptr : tags.data(), static_cast<uint32_t>(tags.size()), item));
  return 1;
}

// The value of an item by our decoder, or "error" with the status.
std::string ours(const std::string &bytes, int *status = nullptr, bool *beyond_libcbor = nullptr,
                 bool *other_tags = nullptr) {
  shown s;
  // The initializers go by position, so they must keep the order of the members of zrn_cbor_sink.
  const zrn_cbor_sink sink{&s, on_text, on_int, on_float, on_str, on_bytes, on_open, on_close};
  const int st = zrn_cbor_decode_gen(bytes.data(), bytes.size(), 0, nullptr, &sink);
  if (status) *status = st;
  // Filled on failure too, from the items seen before the decoder stopped.
  if (beyond_libcbor) *beyond_libcbor = s.beyond_libcbor;
  if (other_tags) *other_tags = s.other_tags;
  return st == ZARNEL_OK ? s.done : "error";
}

// MARK: generated items

struct generator {
  // All choices draw from this one engine, so adding, dropping or moving a draw changes every item
  // generated after it.
  std::mt19937_64 rng;
  explicit generator(uint64_t seed) : rng(seed) {}

  // n must not be zero.
  uint64_t below(uint64_t n) { return rng() % n; }

  // A head with the argument in a width that holds it, now and then a longer one.
  void head(std::string &out, unsigned major, uint64_t arg) {
    // Width 0 keeps the argument in the first byte; widths 1 to 4 put it in 1, 2, 4 or 8 bytes
    // after it.
    unsigned width = arg < 24 ? 0 : arg < 256 ? 1 : arg < 65536 ? 2 : arg < 4294967296u ? 3 : 4;
    // About one head in eight is widened, by at most 4 - width, so the result stays within 4. CBOR
    // allows an argument to be written longer than it needs.
    if (below(8) == 0 && width < 4) width += 1 + static_cast<unsigned>(below(4 - width));
    if (width == 0) {
      out += static_cast<char>(major << 5 | arg);
      return;
    }
    const unsigned bytes = 1u << (width - 1);
    // For major 0 and argument 500 the width is 2: the first byte is 23 + 2 = 25, hex 19, then 01
    // f4 with the high byte first.
    out += static_cast<char>(major << 5 | (23 + width));
    for (unsigned i = bytes; i-- > 0;) out += static_cast<char>(arg >> (8 * i));
  }

  uint64_t number() {
    static const uint64_t edges[] = {0, 1, 23, 24, 255, 256, 65535, 65536, 4294967295u, 4294967296u,
                                     (uint64_t{1} << 63) - 1, uint64_t{1} << 63, UINT64_MAX - 1, UINT64_MAX};
    // One draw in three takes a value at which the width of the argument, or the fit in a signed
    // 64-bit integer, changes.
    return below(3) ? below(1000) : edges[below(sizeof edges / sizeof edges[0])];
  }

  std::string text() {
    // Characters of one to four bytes are mixed, so that chunk limits and UTF-8 checks have
    // something to get wrong.
    static const char *const pieces[] = {"a", "key", "\xc3\xbc", "\xe6\xb0\xb4", "\xf0\x90\x85\x91", " ", "Z9"};
    std::string t;
    for (uint64_t n = below(5); n-- > 0;) t += pieces[below(7)];
    return t;
  }

  void string_item(std::string &out, unsigned major, const std::string &content) {
    // Five strings in six have a definite length.
    if (below(6)) {
      head(out, major, content.size());
      out += content;
      return;
    }
    // Indefinite length, in chunks that split the bytes (a text only between characters).
    out += static_cast<char>(major << 5 | 31);
    size_t at = 0;
    while (at < content.size()) {
      // At least one byte, at most the rest. For a text the loop below moves the end past
      // continuation bytes: for c3 bc and n = 1, the next byte bc is one, so n becomes 2.
      size_t n = 1 + below(content.size() - at);
      while (major == 3 && at + n < content.size() && (static_cast<unsigned char>(content[at + n]) & 0xC0) == 0x80) ++n;
      // The chunks are written with definite lengths, as CBOR requires inside an indefinite
      // string. An empty content has no chunk at all, just the start and the break.
      head(out, major, n);
      out += content.substr(at, n);
      at += n;
    }
    out += '\xff';
  }

  void floating(std::string &out) {
    static const double values[] = {0.0, -0.0, 1.5, 65504.0, 65520.0, 5.960464477539063e-08, 1e300, 0.1, -4.1,
                                    3.4028234663852886e38, 1.0 / 3, INFINITY, -INFINITY, NAN};
    // Drawn even when the half precision branch does not use it; the draws that follow depend on
    // it.
    const double v = values[below(sizeof values / sizeof values[0])];
    const unsigned width = static_cast<unsigned>(below(3));
    if (width == 0) {
      // Half precision holds only some: its bits taken from a table of halves.
      static const uint16_t halves[] = {0x0000, 0x8000, 0x3c00, 0x7bff, 0x0001, 0x03ff, 0x7c00, 0xfc00, 0x7e00, 0xc400};
      const uint16_t h = halves[below(sizeof halves / sizeof halves[0])];
      out += '\xf9';
      out += static_cast<char>(h >> 8);
      out += static_cast<char>(h);
    } else if (width == 1) {
      // Converting a finite double beyond the range of float is undefined, so 1e300 becomes 1.0.
      // The limit is a little below the largest float, which is therefore replaced as well.
      // Infinities and NaN pass through.
      const float f = static_cast<float>(std::isfinite(v) && std::fabs(v) > 3.4e38 ? 1.0 : v);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      out += '\xfa';
      for (int i = 3; i >= 0; --i) out += static_cast<char>(bits >> (8 * i));
    } else {
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      out += '\xfb';
      for (int i = 7; i >= 0; --i) out += static_cast<char>(bits >> (8 * i));
    }
  }

  // Tags no decoder here gives a meaning of its own.
  void tags(std::string &out) {
    // The numbers cover the argument sizes: 21 to 23 fit in the first byte, 1000 needs two more,
    // 70000 four and 4294967301 eight.
    static const uint64_t numbers[] = {21, 22, 23, 1000, 70000, 4294967301u};
    // About one item in ten gets tags, one or two of them.
    for (uint64_t n = below(10) == 0 ? 1 + below(2) : 0; n-- > 0;) head(out, 6, numbers[below(6)]);
  }

  void item(std::string &out, int depth) {
    tags(out);
    // Below depth 3 the choice is limited to kinds 0 to 6, which hold no items, and this ends the
    // recursion. Otherwise two kinds in ten are arrays and one is a map.
    const uint64_t kind = below(depth > 3 ? 7 : 10);
    switch (kind) {
      case 0:
        head(out, 0, number());
        break;
      case 1:
        head(out, 1, number());
        break;
      case 2:
        string_item(out, 3, text());
        break;
      case 3:
        string_item(out, 2, std::string(below(6), static_cast<char>(below(256))));
        break;
      case 4:
        floating(out);
        break;
      case 5: {
        // simple(n) is beyond libcbor: rare, so that most items stay comparable.
        static const char simple[][3] = {"\xf4", "\xf5", "\xf6", "\xf7", "\xf0", "\xf4", "\xf6", "\xf8\x20", "\xf8\xff"};
        // Three times in four the choice is among the first four, which libcbor knows. Otherwise
        // any of the nine is taken, three of which it refuses: 1/4 of 3/9, about one in twelve.
        const char *s = simple[below(4) ? below(4) : below(9)];
        // A first byte f8 is followed by the value in a second byte.
        out += std::string(s, s[0] == '\xf8' ? 2 : 1);
        break;
      }
      case 6:
        head(out, 0, below(100));
        break;
      case 7:
      case 8: {
        const uint64_t n = below(5);
        const bool indefinite = below(4) == 0;
        if (indefinite)
          out += '\x9f';
        else
          head(out, 4, n);
        for (uint64_t i = 0; i < n; ++i) item(out, depth + 1);
        if (indefinite) out += '\xff';
        break;
      }
      default: {
        // Keys distinct by construction: texts, integers and a byte string, each numbered.
        const uint64_t n = below(5);
        // An indefinite map has no count in its head and needs the break byte after its last pair.
        const bool indefinite = below(4) == 0;
        if (indefinite)
          out += '\xbf';
        else
          head(out, 5, n);
        for (uint64_t i = 0; i < n; ++i) {
          switch (below(3)) {
            case 0:
              string_item(out, 3, "k" + std::to_string(i));
              break;
            case 1:
              // Major 0 or 1 with 100 + i. The number i appears in each kind of key, so no two
              // keys are equal and a Python dictionary keeps all the pairs.
              head(out, static_cast<unsigned>(below(2)), 100 + i);
              break;
            default:
              string_item(out, 2, "b" + std::to_string(i));
          }
          item(out, depth + 1);
        }
        if (indefinite) out += '\xff';
      }
    }
  }

  std::string mutated(std::string s) {
    // One to three changes. The loop ends early when nothing is left, since below(0) would divide
    // by zero.
    for (uint64_t n = 1 + below(3); n-- > 0 && !s.empty();) {
      const size_t at = below(s.size());
      switch (below(4)) {
        case 0:
          s[at] = static_cast<char>(below(256));
          break;
        case 1:
          s.erase(at, 1);
          break;
        case 2:
          s.insert(at, 1, static_cast<char>(below(256)));
          break;
        default:
          // Cuts the item off at this byte, possibly to nothing.
          s.resize(at);
      }
    }
    return s;
  }
};

struct corpus {
  std::vector<std::string> generated;
  std::vector<std::string> mutated;
};

const corpus &test_corpus() {
  // Built on first use and kept, so the tests of one process work on the same items.
  static const corpus c = [] {
    corpus out;
    // The fixed seed makes a failure repeatable.
    generator g(20270103);
    for (int i = 0; i < 3000; ++i) {
      std::string item;
      g.item(item, 0);
      out.generated.push_back(item);
    }
    // Each generated item is the base of two mutations.
    for (int i = 0; i < 6000; ++i) out.mutated.push_back(g.mutated(out.generated[static_cast<size_t>(i) % 3000]));
    return out;
  }();
  return c;
}

// The encoding of the document an item decodes to; empty when either step fails.
std::string reencoded(const std::string &bytes, unsigned flags) {
  int status = -1;
  zarnel_document *doc = zarnel_cbor_decode(bytes.data(), bytes.size(), 0, &status);
  if (!doc) return {};
  size_t len = 0;
  uint8_t *out = zarnel_cbor_encode(doc, flags, &len);
  // Freed before the result is looked at, so that both outcomes release it; the encoding is a
  // buffer of its own.
  zarnel_document_free(doc);
  if (!out) return {};
  std::string encoded(reinterpret_cast<char *>(out), len);
  zarnel_free(out);
  return encoded;
}

// Failures of ours that a peer is allowed not to share, with the reason.
bool peer_may_accept(int status) {
  if (status == ZARNEL_ERR_ENCODING) return true;  // peers need not check text strings for UTF-8
  unsigned line, column;
  // This is the message of the latest failure, so the function has to be called before another
  // call into the library can replace it.
  const std::string message = zarnel_last_error(&line, &column);
  // Maps keyed by arrays or maps are refused by design.
  if (message.rfind("structure as map key", 0) == 0) return true;
  // The standard calls these not well-formed; cbor2 reads them as simple values all the same.
  return message.rfind("two-byte simple value below 32", 0) == 0;
}

#if VOZAREZAZ_TEST_LIBCBOR

// Whether our decode failed on a count larger than the input: libcbor fails
// too, but only after allocating room for every announced item, which makes
// the comparison slow without telling more.
bool overrun() {
  // Like peer_may_accept, this reads the latest message and belongs right after the decode it asks
  // about.
  unsigned line, column;
  return std::strstr(zarnel_last_error(&line, &column), "overruns the input") != nullptr;
}

std::string libcbor_show(const cbor_item_t *item);

// The bytes of a string, its chunks joined.
std::string string_bytes(const cbor_item_t *item, bool text) {
  const bool definite = text ? cbor_string_is_definite(item) : cbor_bytestring_is_definite(item);
  if (definite) {
    const unsigned char *h = text ? cbor_string_handle(item) : cbor_bytestring_handle(item);
    const size_t n = text ? cbor_string_length(item) : cbor_bytestring_length(item);
    // An empty string is not built from the handle, which need not point to anything.
    return n ? std::string(reinterpret_cast<const char *>(h), n) : std::string();
  }
  cbor_item_t **parts = text ? cbor_string_chunks_handle(item) : cbor_bytestring_chunks_handle(item);
  const size_t n = text ? cbor_string_chunk_count(item) : cbor_bytestring_chunk_count(item);
  std::string bytes;
  // CBOR's chunks are definite strings, so the recursion goes one level down.
  for (size_t i = 0; i < n; ++i) bytes += string_bytes(parts[i], text);
  return bytes;
}

std::string libcbor_show(const cbor_item_t *item) {
  switch (cbor_typeof(item)) {
    case CBOR_TYPE_UINT:
      return std::to_string(cbor_get_int(item));
    case CBOR_TYPE_NEGINT: {
      // libcbor gives the argument n of -1 - n. The magnitude n + 1 reaches 2^64 for the largest
      // n, hence the wider type.
      const unsigned __int128 v = static_cast<unsigned __int128>(cbor_get_int(item)) + 1;
      std::string digits;
      unsigned __int128 x = v;
      do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(x % 10)));
        x /= 10;
      } while (x);
      return "-" + digits;
    }
    case CBOR_TYPE_BYTESTRING:
      return "h'" + cbor_bytes_hex(string_bytes(item, false)) + "'";
    case CBOR_TYPE_STRING:
      return "t'" + cbor_bytes_hex(string_bytes(item, true)) + "'";
    case CBOR_TYPE_ARRAY: {
      std::string s = "[";
      cbor_item_t **items = cbor_array_handle(item);
      for (size_t i = 0; i < cbor_array_size(item); ++i) s += (i ? ", " : "") + libcbor_show(items[i]);
      return s + "]";
    }
    case CBOR_TYPE_MAP: {
      std::string s = "{";
      struct cbor_pair *pairs = cbor_map_handle(item);
      for (size_t i = 0; i < cbor_map_size(item); ++i)
        s += (i ? ", " : "") + libcbor_show(pairs[i].key) + ": " + libcbor_show(pairs[i].value);
      return s + "}";
    }
    case CBOR_TYPE_TAG: {
      cbor_item_t *inner = cbor_tag_item(item);
      const std::string s = std::to_string(cbor_tag_value(item)) + "(" + libcbor_show(inner) + ")";
      // cbor_tag_item returns a reference of its own, which must be dropped. The elements of
      // arrays and maps are borrowed through their handles and are not.
      cbor_decref(&inner);
      return s;
    }
    default:
      // Simple values share the type with floats and are told apart by having no float width.
      if (cbor_float_get_width(item) != CBOR_FLOAT_0) return float_text(cbor_float_get_float(item));
      switch (const uint8_t v = cbor_ctrl_value(item)) {
        case 20:
          return "false";
        case 21:
          return "true";
        case 22:
          return "null";
        case 23:
          return "undefined";
        default:
          return "simple(" + std::to_string(v) + ")";
      }
  }
}

// libcbor's value of a whole buffer, or "error".
std::string libcbor(const std::string &bytes) {
  cbor_load_result result;
  cbor_item_t *item = cbor_load(reinterpret_cast<cbor_data>(bytes.data()), bytes.size(), &result);
  if (!item) return "error";
  // cbor_load reads one item and leaves what follows, so bytes left over are turned into a failure
  // here.
  std::string s = result.read == bytes.size() ? libcbor_show(item) : "error";
  cbor_decref(&item);
  return s;
}

TEST(CborDifferential, LibcborReadsTheSameValues) {
  const corpus &c = test_corpus();
  size_t compared = 0;
  for (const std::vector<std::string> *items : {&c.generated, &c.mutated}) {
    for (const std::string &bytes : *items) {
      int status;
      bool beyond = false;
      const std::string mine = ours(bytes, &status, &beyond);
      // The skip is decided before libcbor is run. Both helpers read the message left by the call
      // to ours just above, so no library call may come between.
      if (beyond || (status != ZARNEL_OK && (peer_may_accept(status) || overrun()))) continue;
      ++compared;
      EXPECT_EQ(mine, libcbor(bytes)) << cbor_bytes_hex(bytes);
    }
  }
  // Guards against skips that leave the test nearly empty: more than half of the 9000 inputs must
  // have been compared.
  EXPECT_GT(compared, (c.generated.size() + c.mutated.size()) / 2);
}


TEST(CborDifferential, LibcborReadsOurEncodingsAsTheirSources) {
  for (const std::string &bytes : test_corpus().generated) {
    const std::string encoded = reencoded(bytes, 0);
    // Every generated item has to pass both our decoder and our encoder, so an empty result is a
    // failure and not a reason to skip.
    ASSERT_FALSE(encoded.empty()) << cbor_bytes_hex(bytes);
    bool beyond = false;
    // The expected value comes from the original bytes, not from the encoding, so an error made on
    // the way shows up.
    const std::string source = ours(bytes, nullptr, &beyond);
    if (!beyond) {
      EXPECT_EQ(libcbor(encoded), source) << cbor_bytes_hex(bytes);
    }
  }
}

// Whether every map in item has its keys in the bytewise order of their encodings.
bool keys_in_order(const cbor_item_t *item) {
  switch (cbor_typeof(item)) {
    case CBOR_TYPE_ARRAY: {
      cbor_item_t **items = cbor_array_handle(item);
      for (size_t i = 0; i < cbor_array_size(item); ++i)
        if (!keys_in_order(items[i])) return false;
      return true;
    }
    case CBOR_TYPE_TAG: {
      cbor_item_t *inner = cbor_tag_item(item);
      const bool ok = keys_in_order(inner);
      cbor_decref(&inner);
      return ok;
    }
    case CBOR_TYPE_MAP: {
      struct cbor_pair *pairs = cbor_map_handle(item);
      std::string previous;
      for (size_t i = 0; i < cbor_map_size(item); ++i) {
        unsigned char *buf = nullptr;
        size_t cap = 0;
        // libcbor allocates the buffer for the key's encoding, and it is copied and released at
        // once.
        const size_t len = cbor_serialize_alloc(pairs[i].key, &buf, &cap);
        const std::string key(reinterpret_cast<char *>(buf), len);
        std::free(buf);
        // The first key has nothing before it. std::string compares bytes as unsigned, which is
        // the order wanted, and the strict comparison refuses equal neighbours too.
        if (i && !(previous < key)) return false;
        previous = key;
        // Only values are searched further, as our decoder refuses arrays and maps as keys.
        if (!keys_in_order(pairs[i].value)) return false;
      }
      return true;
    }
    default:
      return true;
  }
}

TEST(CborDifferential, SortedKeysAreInTheOrderOfTheirEncodings) {
  size_t maps = 0;
  for (const std::string &bytes : test_corpus().generated) {
    const std::string encoded = reencoded(bytes, ZARNEL_CBOR_SORT_KEYS);
    bool beyond = false;
    // Called for the flag alone; the value is not needed.
    ours(bytes, nullptr, &beyond);
    if (beyond) continue;
    cbor_load_result result;
    cbor_item_t *item = cbor_load(reinterpret_cast<cbor_data>(encoded.data()), encoded.size(), &result);
    ASSERT_NE(item, nullptr) << cbor_bytes_hex(bytes);
    EXPECT_TRUE(keys_in_order(item)) << cbor_bytes_hex(encoded);
    // Counts outermost maps with at least two keys, since a shorter one is in order whatever the
    // encoder does.
    maps += cbor_isa_map(item) && cbor_map_size(item) > 1;
    cbor_decref(&item);
  }
  // Makes sure that the test has seen enough maps in which the order could be wrong.
  EXPECT_GT(maps, 50u);
}

#else

TEST(CborDifferential, Libcbor) {
  GTEST_SKIP() << "libcbor not found at build time: the comparisons with it are skipped";
}

#endif

// MARK: cbor2, through a Python process

const char k_cbor2_script[] = R"(import io, sys, math, cbor2
def show(v):
    if v is True: return 'true'
    if v is False: return 'false'
    if v is None: return 'null'
    if v is cbor2.undefined: return 'undefined'
    if isinstance(v, cbor2.CBORSimpleValue): return 'simple(%d)' % v.value
    if isinstance(v, int): return str(v)
    if isinstance(v, float): return 'NaN' if math.isnan(v) else '%.17g' % v
    if isinstance(v, bytes): return "h'" + v.hex() + "'"
    if isinstance(v, str): return "t'" + v.encode('utf-8', 'surrogatepass').hex() + "'"
    if isinstance(v, (list, tuple)): return '[' + ', '.join(show(x) for x in v) + ']'
    if isinstance(v, dict): return '{' + ', '.join(show(k) + ': ' + show(x) for k, x in v.items()) + '}'
    if isinstance(v, cbor2.CBORTag): return '%d(%s)' % (v.tag, show(v.value))
    raise ValueError('not a value: ' + type(v).__name__)  # a break where an item belongs
def whole(data):
    stream = io.BytesIO(data)
    value = cbor2.CBORDecoder(stream).decode()
    if stream.tell() != len(data): raise ValueError('trailing bytes')
    return value
for line in sys.stdin:
    try:
        print(show(whole(bytes.fromhex(line.strip()))))
    except Exception:
        print('error')
)";

// A Python with cbor2, or empty.
std::string python_with_cbor2() {
  // The first interpreter that can import the module is taken, so a python3 on the path without it
  // does not end the search.
  for (const char *python : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(python) + " -c 'import cbor2' > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return {};
}

// cbor2's value of each buffer, in order.
std::vector<std::string> cbor2_values(const std::string &python, const std::vector<std::string> &items) {
  // Tests run as processes side by side: each writes files of its own.
  const std::string dir = testing::TempDir() + "cbor2_" + std::to_string(getpid()) + "_";
  const std::string script = dir + "show.py", in = dir + "in.txt", out = dir + "out.txt";
  std::ofstream(script) << k_cbor2_script;
  {
    // The block closes the file, and so flushes it, before Python reads it.
    std::ofstream lines(in);
    // One item a line. The script answers each with one line, "error" included, so answers and
    // items share their index.
    for (const std::string &item : items) lines << cbor_bytes_hex(item) << '\n';
  }
  const std::string command = python + " " + script + " < " + in + " > " + out;
  std::vector<std::string> values;
  // When the script itself fails the result is empty, which the callers notice by the size.
  if (std::system(command.c_str()) != 0) return values;
  std::ifstream lines(out);
  for (std::string line; std::getline(lines, line);) values.push_back(line);
  return values;
}

TEST(CborDifferential, Cbor2ReadsTheSameValues) {
  const std::string python = python_with_cbor2();
  if (python.empty()) GTEST_SKIP() << "python3 with cbor2 not found: the comparisons with it are skipped";
  const corpus &c = test_corpus();
  const std::vector<std::string> generated = cbor2_values(python, c.generated);
  // Checked first, because the loop below pairs the two lists by index.
  ASSERT_EQ(generated.size(), c.generated.size());
  for (size_t i = 0; i < generated.size(); ++i) EXPECT_EQ(ours(c.generated[i]), generated[i]) << cbor_bytes_hex(c.generated[i]);
  // Mutations may repeat a key, which a dictionary keeps once: only which inputs fail is compared.
  const std::vector<std::string> mutated = cbor2_values(python, c.mutated);
  ASSERT_EQ(mutated.size(), c.mutated.size());
  for (size_t i = 0; i < mutated.size(); ++i) {
    int status;
    bool other_tags = false;
    // Only success or failure is kept, and the status explains a failure to peer_may_accept below.
    const bool mine = ours(c.mutated[i], &status, nullptr, &other_tags) != "error";
    // A foreign tag excuses a difference either way; a failure of ours is excused only for the
    // reasons peer_may_accept knows.
    if (other_tags || (!mine && peer_may_accept(status))) continue;
    EXPECT_EQ(mine, mutated[i] != "error") << cbor_bytes_hex(c.mutated[i]) << " cbor2: " << mutated[i];
  }
}

TEST(CborDifferential, Cbor2ReadsOurEncodingsAsTheirSources) {
  const std::string python = python_with_cbor2();
  if (python.empty()) GTEST_SKIP() << "python3 with cbor2 not found: the comparisons with it are skipped";
  const corpus &c = test_corpus();
  std::vector<std::string> encoded;
  // A failed encoding is an empty string and so an empty line, to which the script answers
  // "error"; the comparison below then reports it.
  for (const std::string &bytes : c.generated) encoded.push_back(reencoded(bytes, 0));
  const std::vector<std::string> values = cbor2_values(python, encoded);
  ASSERT_EQ(values.size(), c.generated.size());
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], ours(c.generated[i])) << cbor_bytes_hex(encoded[i]);
}

}  // namespace
