// Input preparation on arbitrary bytes, the same text prepared in pieces
// against it, and every portable kernel against its byte-at-a-time reference
// on the same bytes.
//
// Byte 0 chooses options: with bit 7 set, the allocation numbered by bits
// 0-1 fails (and every one after it); bits 2-6 choose where the pieces are
// cut. The rest is the input.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/counting_allocator.h"
#include "../tests/text/naive_kernels.h"
#include "core/error.h"
#include "text/kernels.h"
#include "text/normalize.h"
#include "text/prepare.h"
#include "text/prepare_stream.h"
#include "text/stopsets.h"
#include "text/utf8_validate.h"

namespace {

// A trap ends the run at the failed check and, unlike assert, stays active when NDEBUG is defined.
void require(bool ok) {
  if (!ok) __builtin_trap();
}

// The byte sequences are the UTF-8 forms of U+0085, U+2028 and U+2029. Each begins with a lead
// byte, so in valid UTF-8 a match cannot start in the middle of another character.
bool holds_unicode_break(std::string_view s) {
  return s.find("\xc2\x85") != s.npos || s.find("\xe2\x80\xa8") != s.npos || s.find("\xe2\x80\xa9") != s.npos;
}

// Runs one preparation over a counting allocator, so that both the result and the number of live
// blocks can be checked on success and on failure.
void check_prepare(const char *in, size_t len, bool fail, long fail_after) {
  CountingAllocator counter;
  if (fail) counter.fail_after = fail_after;
  zrn_allocator alloc = counter.table();
  zrn_prepared p{};
  int status = zrn_prepare_input(&alloc, in, len, &p);
  if (status != ZARNEL_OK) {
    // A failed call must leave nothing allocated, because this path returns without releasing
    // anything.
    require(counter.live == 0);
    require(zrn_tls_error()->message[0] != '\0');
    // Running out of memory is accepted only when a failure was injected; an encoding error is
    // accepted either way.
    require(status == ZARNEL_ERR_ENCODING || (status == ZARNEL_ERR_NOMEM && fail));
    return;
  }
  std::string_view text(p.text, p.len);
  uint64_t offset = 0;
  require(zrn_utf8_validate(p.text, p.len, &offset, 1) == 1);
  require(naive::utf8_validate(text, true).valid);
  require(!holds_unicode_break(text));
  if (p.owned) {
    // Owned text is the single live block, starts at its first byte and has a NUL just past its
    // length.
    require(counter.live == 1 && p.text == p.owned && p.owned_len == p.len && p.owned[p.len] == '\0');
  } else {
    // Borrowed text must be a suffix of the input: bytes may be dropped only from the front. With
    // 10 bytes of input and 3 dropped, text is in + 3 and its length is 7.
    require(counter.live == 0 && p.text >= in && p.text + p.len == in + len);
  }
  zrn_release(&alloc, p.owned);
  require(counter.live == 0);
}

// The thread's error record as one comparable value.
std::string error_text() {
  const zrn_error *e = zrn_tls_error();
  return std::to_string(e->code) + " " + std::to_string(e->line) + ":" + std::to_string(e->column) + " @" +
         std::to_string(e->offset) + " " + e->message;
}

// The text fed in three pieces, cut at a and b, prepares to the same text
// (once its breaks are normalized) or fails with the same record.
void check_prepare_in_pieces(const char *in, size_t len, size_t a, size_t b) {
  zrn_prepared whole{};
  const int status = zrn_prepare_input(&zrn_system_allocator, in, len, &whole);
  // The record belongs to the thread and feeding the pieces may overwrite it, so it is copied into
  // a string first.
  const std::string whole_error = status == ZARNEL_OK ? "" : error_text();
  std::string fed;
  auto take = [](void *user, const char *text, size_t n, bool) noexcept {
    static_cast<std::string *>(user)->append(text, n);
    return 0;
  };
  zrn_input_stream s{};
  // Piece i runs from cuts[i] to cuts[i + 1], which needs a <= b <= len; equal neighbours give an
  // empty piece. Only the third is fed as the last, and feeding stops at the first error so that
  // its status and record stay in place.
  const size_t cuts[] = {0, a, b, len};
  int st = ZARNEL_OK;
  for (size_t i = 0; i < 3 && st == ZARNEL_OK; ++i)
    st = zrn_input_feed(&s, &zrn_system_allocator, in + cuts[i], cuts[i + 1] - cuts[i], i == 2, take, &fed);
  require(st == status);
  if (status != ZARNEL_OK) {
    require(error_text() == whole_error);
    return;
  }
  char *normalized = nullptr;
  uint64_t normalized_len = 0;
  require(zrn_engine_normalize_breaks(&zrn_system_allocator, fed.data(), fed.size(), &normalized,
                                      &normalized_len) != ZRN_NORM_NOMEM);
  // A null result means that the fed text is compared as it stands.
  const std::string_view got =
      normalized ? std::string_view(normalized, normalized_len) : std::string_view(fed);
  require(got == std::string_view(whole.text, whole.len));
  zrn_release(&zrn_system_allocator, normalized);
  zrn_release(&zrn_system_allocator, whole.owned);
}

bool same_facts(const zrn_line_facts &a, const zrn_line_facts &b) {
  return a.line_end == b.line_end && a.first_nonspace == b.first_nonspace && a.first_mark == b.first_mark &&
         a.has_mark == b.has_mark;
}

void check_kernels(const zrn_text_kernels &k, const char *d, size_t n) {
  std::string_view s(d, n);
  unsigned char c = n ? static_cast<unsigned char>(d[n / 2]) : 'a';
  require(k.find(d, n, c) == naive::find(s, c));
  require(k.contains(d, n, c) == (naive::find(s, c) >= 0 ? 1 : 0));
  require(k.count_char(d, n, c) == naive::count(s, c));
  require(k.find_not(d, n, c) == naive::find_not(s, c));
  // The three bytes may coincide: with n = 3, c and c2 are both d[1], and with n = 4 or 5, c and
  // c3 are both d[2]. Each counter must then still hold the full count.
  unsigned char c2 = n > 1 ? static_cast<unsigned char>(d[1]) : 'b',
                c3 = n > 2 ? static_cast<unsigned char>(d[2]) : 'c';
  require(k.find3(d, n, c, c2, c3) == naive::find3(s, c, c2, c3));
  size_t n1, n2, n3;
  k.count3(d, n, c, c2, c3, &n1, &n2, &n3);
  require(n1 == naive::count(s, c) && n2 == naive::count(s, c2) && n3 == naive::count(s, c3));
  std::vector<char> copy(n + 1);
  k.copy_count3(copy.data(), d, n, c, c2, c3, &n1, &n2, &n3);
  require(std::memcmp(copy.data(), d, n) == 0 && n1 == naive::count(s, c) && n3 == naive::count(s, c3));
  for (const zrn_stopset *set :
       {&zrn_break_stopset, &zrn_plain_stop_block, &zrn_plain_stop_flow, &zrn_norm_break_leads}) {
    bool member[256];
    // The counter is wider than a byte, since an unsigned char would never reach 256 and the loop
    // would not end.
    for (unsigned b = 0; b < 256; ++b) member[b] = zrn_stopset_has(*set, static_cast<unsigned char>(b));
    require(k.stopset_find(set, d, n) == naive::find_in_set(s, member));
  }
  for (unsigned char q : {static_cast<unsigned char>('"'), static_cast<unsigned char>('\''), c}) {
    // Starting at 9 keeps a kernel that never writes the flag from matching an expected 0 or 1 by
    // luck.
    int escaped = 9;
    naive::QuoteResult want = naive::quote_scan(s, q);
    require(k.quote_scan(d, n, q, &escaped) == want.index && escaped == want.escaped);
  }
  zrn_scan_stats got{}, want = naive::scan_stats(s);
  k.scan_stats(d, n, &got);
  require(std::memcmp(&got, &want, sizeof got) == 0);
  require(k.qbc_find(d, n) == naive::qbc_find(s));
  require(k.gate_scan(d, n) == naive::gate_scan(s));
  // The portable validator is the reference of every table's.
  for (int printable : {0, 1})
    require(k.utf8_fault(d, n, printable) == zrn_text_utf8_fault_scalar(d, n, printable));
  // Tries every start up to 8, then widens the step (8, 10, 12, 14, 16, 19), so long inputs need
  // few calls.
  for (size_t pos = 0; pos <= n; pos += 1 + pos / 8) {
    zrn_line_facts f{};
    k.line_facts(d, n, pos, &f);
    require(same_facts(f, naive::line_facts(s, pos)));
  }
  size_t chunk = n < 32 ? n : 32;
  zrn_json_chunk jc = k.json_chunk(d, chunk), jw = naive::json_chunk(s.substr(0, chunk));
  require(std::memcmp(&jc, &jw, sizeof jc) == 0);
  naive::Stage1 st = naive::json_stage1(s);
  std::vector<uint32_t> positions(n + 1);
  size_t count = 0;
  uint8_t flags = 0;
  require(k.json_stage1(d, n, positions.data(), &count, &flags) == st.closed);
  // Cut to the reported count so that the comparison leaves out the unused tail.
  positions.resize(count);
  require(positions == st.positions && flags == st.flags);
  // One entry for each started block of 64 bytes and a spare: 65 bytes give 2 + 1 entries, and
  // empty input still has a valid pointer.
  std::vector<zrn_json_block_masks> blocks((n + 63) / 64 + 1);
  flags = 0;
  require(k.json_stage1_masks(d, n, blocks.data(), &count, &flags) == st.closed);
  require(count == st.blocks.size() && flags == st.flags);
  // An empty vector may have a null data pointer, which memcmp must not be given even for zero
  // bytes.
  require(count == 0 || std::memcmp(blocks.data(), st.blocks.data(), count * sizeof blocks[0]) == 0);
  for (int printable : {0, 1}) {
    uint64_t offset = 0;
    naive::Utf8Result r = naive::utf8_validate(s, printable != 0);
    require(zrn_utf8_validate(d, n, &offset, printable) == (r.valid ? 1 : 0));
    require(r.valid || offset == r.offset);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  bool fail = (data[0] & 0x80) != 0;
  long fail_after = data[0] & 3;
  // An exact-size copy, so that any read past the input is caught.
  std::vector<char> in(data + 1, data + size);
  in.shrink_to_fit();
  // An empty vector may return null, so the literal supplies a valid pointer for length 0.
  const char *text = in.empty() ? "" : in.data();
  check_prepare(text, in.size(), fail, fail_after);
  // The remainder keeps a within 0 to the input's size, both included, and b halves what is left.
  // Byte 0x7C gives 31; with 10 bytes of input a is 31 % 11 = 9 and b is 9, so the pieces hold 9,
  // 0 and 1 bytes.
  const size_t a = in.empty() ? 0 : ((data[0] >> 2) & 0x1F) % (in.size() + 1);
  const size_t b = a + (in.size() - a) / 2;
  check_prepare_in_pieces(text, in.size(), a, b);
  check_kernels(zrn_text_kernels_scalar, text, in.size());
  // The active table is checked only when it is a different one, which avoids repeating the same
  // work.
  if (zrn_text_active() != &zrn_text_kernels_scalar) check_kernels(*zrn_text_active(), text, in.size());
  return 0;
}
