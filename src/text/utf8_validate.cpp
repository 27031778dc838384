#include "text/utf8_validate.h"

#include <cstddef>

#include "text/kernels.h"
#include "text/swar.h"

namespace {

constexpr size_t k_run = 1024;

// Per lead byte: the sequence length (0 for a byte that cannot lead) and the
// range of the second byte, which is where overlongs, surrogates and code
// points above U+10FFFF are ruled out.
struct utf8_lead {
  uint8_t length;
  uint8_t second_lo;
  uint8_t second_hi;
  bool may_be_unprintable;  // C2 (U+0080..U+009F) and EF (U+FFFE, U+FFFF)
};

constexpr struct utf8_lead_table {
  utf8_lead of[256];
  constexpr utf8_lead_table() : of{} {
    for (unsigned b = 0; b < 0x80; ++b) of[b] = {1, 0, 0, false};
    for (unsigned b = 0xC2; b <= 0xDF; ++b) of[b] = {2, 0x80, 0xBF, b == 0xC2};
    for (unsigned b = 0xE0; b <= 0xEF; ++b) of[b] = {3, 0x80, 0xBF, b == 0xEF};
    of[0xE0] = {3, 0xA0, 0xBF, false};
    of[0xED] = {3, 0x80, 0x9F, false};
    of[0xF0] = {4, 0x90, 0xBF, false};
    for (unsigned b = 0xF1; b <= 0xF3; ++b) of[b] = {4, 0x80, 0xBF, false};
    of[0xF4] = {4, 0x80, 0x8F, false};
  }
} k_utf8_leads;

constexpr struct ascii_printable_table {
  bool of[128];
  constexpr ascii_printable_table() : of{} {
    for (unsigned b = 0x20; b < 0x7F; ++b) of[b] = true;
    of[0x09] = of[0x0A] = of[0x0D] = true;  // tab, LF, CR
  }
} k_ascii_printable;

// Continuation-bit tests of the third and fourth bytes of a sequence, by its
// length, on the word of the three bytes after the lead (the second byte is
// in the low lane, where its range test covers it).
constexpr uint32_t k_tail_mask[5] = {0, 0, 0, 0x0000C000, 0x00C0C000};
constexpr uint32_t k_tail_want[5] = {0, 0, 0, 0x00008000, 0x00808000};

inline bool fail(size_t *bad, size_t at) noexcept {
  *bad = at;
  return false;
}

inline bool is_continuation(unsigned char b) noexcept {
  return (b & 0xC0) == 0x80;
}

// Code points of two and three bytes that are printable: U+0085 and
// U+00A0..U+FFFD (surrogates cannot reach here).
inline bool multibyte_printable(uint32_t cp) noexcept {
  return cp == 0x85 || (cp >= 0xA0 && cp <= 0xFFFD);
}

// Checks whole sequences from *pos until *pos reaches stop; a sequence that
// starts before stop may end after it, and so may a run of ASCII. Returns
// false with *bad set.
bool check_run(const unsigned char *p, size_t len, size_t *pos, size_t stop, bool printable,
               size_t *bad) noexcept {
  size_t i = *pos;
  while (i < stop) {
    // Acceptable ASCII is passed over a word at a time, up to its first
    // other byte.
    if (len - i >= 8) {
      uint64_t w = swar_load(p + i);
      uint64_t other = printable ? swar_gate_lanes(w) : w & k_swar_high;
      if (!other) {
        i += 8;
        continue;
      }
      i += swar_first_lane(other);
    }
    unsigned char b = p[i];
    if (b < 0x80) {
      if (printable && !k_ascii_printable.of[b]) return fail(bad, i);
      ++i;
      continue;
    }
    utf8_lead lead = k_utf8_leads.of[b];
    // With four bytes at hand a sequence is checked in one word, without a
    // branch on its length; anything doubtful takes the byte-wise path,
    // which also finds the offending byte.
    if (lead.length && len - i >= 4 && !(printable && lead.may_be_unprintable)) {
      uint32_t w = static_cast<uint32_t>(p[i + 1]) | static_cast<uint32_t>(p[i + 2]) << 8 |
                   static_cast<uint32_t>(p[i + 3]) << 16;
      uint32_t second = w & 0xFF;
      if ((w & k_tail_mask[lead.length]) == k_tail_want[lead.length] && second >= lead.second_lo &&
          second <= lead.second_hi) {
        i += lead.length;
        continue;
      }
    }
    if (lead.length == 0 || len - i < lead.length) return fail(bad, i);
    if (p[i + 1] < lead.second_lo || p[i + 1] > lead.second_hi) return fail(bad, i + 1);
    uint32_t cp = b & (0x7Fu >> lead.length);
    cp = cp << 6 | (p[i + 1] & 0x3Fu);
    for (size_t k = 2; k < lead.length; ++k) {
      if (!is_continuation(p[i + k])) return fail(bad, i + k);
      cp = cp << 6 | (p[i + k] & 0x3Fu);
    }
    if (printable && lead.length < 4 && !multibyte_printable(cp)) return fail(bad, i);
    i += lead.length;
  }
  *pos = i;
  return true;
}

}  // namespace

ptrdiff_t zrn_text_utf8_fault_scalar(const char *data, size_t len, int printable) noexcept {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
  size_t pos = 0, bad = 0;
  bool ok = true;
  // Runs that the gate kernel finds to be printable ASCII are skipped whole;
  // the others go through the byte checks, which pass over ASCII words.
  while (ok && pos + k_run <= len) {
    if (!zrn_text_gate_scan_scalar(data + pos, k_run))
      pos += k_run;
    else
      ok = check_run(p, len, &pos, pos + k_run, printable != 0, &bad);
  }
  if (ok && pos < len) ok = check_run(p, len, &pos, len, printable != 0, &bad);
  return ok ? -1 : static_cast<ptrdiff_t>(bad);
}

int zrn_utf8_validate(const char *text, uint64_t len, uint64_t *err_offset, int printable) noexcept {
  if (!text && len) {
    if (err_offset) *err_offset = 0;
    return 0;
  }
  // The bytes are in memory, so len fits.
  ptrdiff_t fault = zrn_text_active()->utf8_fault(text, static_cast<size_t>(len), printable);
  if (fault < 0) return 1;
  if (err_offset) *err_offset = static_cast<uint64_t>(fault);
  return 0;
}
