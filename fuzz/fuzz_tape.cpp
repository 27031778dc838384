// The JSON tapes on any input, against the direct paths over the same text.
// The record walk must accept what the validator accepts (both nest one
// level apart: the walk holds 256 collections, the validator 255), and the
// strict tape, the lenient tape and every builder must give the walk's
// records or decline; a road that leaves number grammar unchecked may take
// more only through a number record that is no JSON number. A valid text
// makes from each tape the store the YAML engine builds from it, node for
// node (where the engine takes it as YAML and reads its strings as JSON
// does), and its numbers all convert.
//
// The whole input is the text, copied to a block of exactly its size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "doc/store_support.h"
#include "doc/tape_dom.h"
#include "json/json_lex.h"
#include "json/json_scan.h"
#include "json/json_tape.h"
#include "text/kernels.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

struct tape_guard {
  zarnel_tape tape{};
  ~tape_guard() { zarnel_tape_free(&tape); }
};

bool same_records(zarnel_tape *a, zarnel_tape *b, bool numbers_unchecked) {
  zarnel_tape_columns(a);
  zarnel_tape_columns(b);
  if (a->count != b->count) return false;
  for (uint64_t i = 0; i < a->count; ++i) {
    uint8_t ta = a->types[i], tb = b->types[i];
    if (numbers_unchecked && (ta == ZARNEL_TAPE_INT || ta == ZARNEL_TAPE_FLOAT)) ta = ZARNEL_TAPE_NUMBER;
    if (ta != tb || a->starts[i] != b->starts[i] || a->lens[i] != b->lens[i]) return false;
  }
  return true;
}

uint64_t number_records(const zarnel_tape *t) {
  uint64_t n = 0;
  for (uint64_t i = 0; i < t->count; ++i)
    n += t->types[i] == ZARNEL_TAPE_INT || t->types[i] == ZARNEL_TAPE_FLOAT || t->types[i] == ZARNEL_TAPE_NUMBER;
  return n;
}

// Whether some number record is no JSON number (then nothing converts it).
bool bad_number(zarnel_tape *t) {
  return zarnel_tape_convert(t, 0, t->count, nullptr, nullptr) < 0;
}

int deepest(const zarnel_tape *t) {
  int depth = 0, most = 0;
  for (uint64_t i = 0; i < t->count; ++i) {
    if (t->types[i] == ZARNEL_TAPE_ARRAY || t->types[i] == ZARNEL_TAPE_OBJECT) most = std::max(most, ++depth);
    if (t->types[i] == ZARNEL_TAPE_END) --depth;
  }
  return most;
}

// A string too long for a YAML implicit key may stand as a JSON key.
bool has_long_string(const zarnel_tape *t) {
  for (uint64_t i = 0; i < t->count; ++i)
    if (t->types[i] == ZARNEL_TAPE_STRING && t->lens[i] > 1000) return true;
  return false;
}

// NEL, LS and PS are line breaks to YAML, which folds them inside quotes;
// to JSON they are characters like any other.
bool has_unicode_break(const char *text, size_t size) {
  const std::string_view t(text, size);
  return t.find("\xC2\x85") != t.npos || t.find("\xE2\x80\xA8") != t.npos || t.find("\xE2\x80\xA9") != t.npos;
}

void check_document(zarnel_tape *tape, const store_run &direct) {
  std::unique_ptr<zrn_dom, store_deleter> built(zrn_dom_from_tape(tape, &zrn_system_allocator));
  require(built != nullptr);
  require(store_difference(*built, *direct.store).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::unique_ptr<char[]> block(new char[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);
  const char *text = block.get();
  const zrn_text_kernels *k = zrn_text_active();

  tape_guard walk;
  size_t fail = 0;
  const int walked = zrn_tape_walk(k, text, size, &walk.tape, &fail);
  require(walked == ZRN_TAPE_BUILT || walked == ZRN_TAPE_DECLINED);
  const bool valid = walked == ZRN_TAPE_BUILT;
  const int validated = zrn_json_document(text, size, nullptr);
  if (!valid || deepest(&walk.tape) < 256) require(validated == valid);
  const bool utf8 = k->utf8_fault(text, size, 0) < 0;
  const bool ascii = !k->gate_scan(text, size);

  tape_guard strict;
  const int strict_status = zarnel_parse_json_tape(text, size, &strict.tape);
  require(strict_status == (!valid ? ZARNEL_ERR_PARSE : utf8 ? ZARNEL_OK : ZARNEL_ERR_ENCODING));
  if (strict_status == ZARNEL_ERR_ENCODING) {
    // The fault named is the whole text's, wherever the parse looked for it.
    const std::string want = "ill-formed UTF-8 at byte " + std::to_string(k->utf8_fault(text, size, 0));
    require(want == zarnel_last_error(nullptr, nullptr));
  }
  if (strict_status == ZARNEL_OK) require(same_records(&walk.tape, &strict.tape, false));

  tape_guard lenient;
  const int lenient_status = zarnel_parse_json_tape_lenient(text, size, &lenient.tape);
  if (!ascii) {
    require(lenient_status == strict_status);
  } else if (valid) {
    require(lenient_status == ZARNEL_OK && same_records(&walk.tape, &lenient.tape, true));
  } else {
    require(lenient_status == ZARNEL_ERR_PARSE || (lenient_status == ZARNEL_OK && bad_number(&lenient.tape)));
  }

  const size_t root = js_skip_ws(reinterpret_cast<const unsigned char *>(text), size, 0);
  if (root < size && (text[root] == '[' || text[root] == '{')) {
    const bool tab = std::memchr(text, '\t', size) != nullptr;
    // Each builder both ways: through the token index and byte by byte.
    for (int road = 0; road < 10; ++road) {
      tape_guard b;
      const zrn_tape_reader reader = road % 2 ? zrn_tape_reader::bytes : zrn_tape_reader::index;
      const int builder = road / 2;
      const bool numbers = builder == 0 || builder == 1 || builder == 2, strings = builder == 0 || builder == 3;
      const int r = builder == 4
                        ? zrn_tape_walk_columns_fused(k, text, size, root, &b.tape, nullptr, reader)
                        : zrn_tape_walk_lenient_fused(k, text, size, root, &b.tape, numbers, strings, false, reader);
      if (valid && (!strings || (ascii && !tab))) require(r == ZRN_TAPE_BUILT);
      if (r != ZRN_TAPE_BUILT) {
        require(r == ZRN_TAPE_DECLINED && b.tape.block == nullptr && b.tape.count == 0);
        continue;
      }
      if (valid)
        require(same_records(&walk.tape, &b.tape, !numbers && builder != 4));
      else
        require(!numbers && builder != 4 && bad_number(&b.tape));
    }
  }

  if (valid) {
    require(zarnel_tape_convert(&walk.tape, 0, walk.tape.count, nullptr, nullptr) ==
            static_cast<int64_t>(number_records(&walk.tape)));
    if (utf8 && !has_unicode_break(text, size)) {
      // The engine's store refers to its text, which must live as long.
      const std::string yaml_text(text, size);
      store_run direct = run_builder(yaml_text, true);
      if (direct.result == 0 && direct.store) {
        check_document(&walk.tape, direct);
        check_document(&strict.tape, direct);
        if (lenient_status == ZARNEL_OK) check_document(&lenient.tape, direct);
      } else {
        // JSON the engine may refuse as YAML: a key too long for an implicit
        // key, or a tab where YAML takes it for indentation (before a bare scalar).
        require(has_long_string(&walk.tape) || std::memchr(text, '\t', size) != nullptr);
      }
    }
  }
  return 0;
}
