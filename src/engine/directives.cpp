// %YAML and %TAG directive lines.
#include <cstring>

#include "engine/chartype.h"
#include "engine/engine.h"

namespace {

// Its own message: the generic one would not tell the author what to change.
const char k_tag_limit_message[] = "too many %TAG directives (at most 8 per document)";
static_assert(ZRN_TAG_HANDLES_MAX == 8, "the limit message names the limit");

uint64_t skip_blanks(const zrn_engine *e, uint64_t i, uint64_t end) noexcept {
  while (i < end && zrn_is_blank(e_byte_at(e, i))) ++i;
  return i;
}

uint64_t skip_word(const zrn_engine *e, uint64_t i, uint64_t end) noexcept {
  while (i < end && !zrn_is_blank(e_byte_at(e, i))) ++i;
  return i;
}

// Only blanks and then a comment that follows a blank may end a directive line.
bool rest_is_comment(const zrn_engine *e, uint64_t i, uint64_t end) noexcept {
  // A '#' attached to the last word starts no comment: in "1.2#x" the version scan stops on the
  // '#', j equals i and the line is refused, while "1.2 #x" passes.
  uint64_t j = skip_blanks(e, i, end);
  return j >= end || (e->cur.text[j] == '#' && j > i);
}

bool name_is(const zrn_engine *e, uint64_t at, uint64_t end, const char *name) noexcept {
  uint64_t n = std::strlen(name);
  // The length test comes first so that memcmp stays within the line. The name must also end at a
  // blank or the line's end, so "YAMLX" is not taken for "YAML".
  return end - at >= n && std::memcmp(e->cur.text + at, name, n) == 0 &&
         (at + n == end || zrn_is_blank(e_byte_at(e, at + n)));
}

int yaml_directive(zrn_engine *e, uint64_t name, uint64_t end) noexcept {
  // name is the offset just past the '%', so name - 1 puts the error on the '%'. The driver clears
  // yaml_seen at each marker line, which lets the next document have its own %YAML.
  if (e->doc.yaml_seen) return e_fail(e, ZRN_ERR_DIRECTIVE, name - 1);
  e->doc.yaml_seen = 1;
  uint64_t v = skip_blanks(e, name + 4, end);
  uint64_t i = v;
  unsigned dots = 0;
  while (i < end && (zrn_ct(e_byte_at(e, i), ZRN_CT_DIGIT) || e->cur.text[i] == '.'))
    dots += e->cur.text[i++] == '.';
  // Exactly one dot with digits on both sides: "1.2" and "1.10" pass, while "1.", ".2" and "1.2.3"
  // fail.
  bool ok = i > v && dots == 1 && e->cur.text[v] != '.' && e->cur.text[i - 1] != '.' && v > name + 4 &&
            rest_is_comment(e, i, end);
  if (!ok) return e_fail(e, ZRN_ERR_DIRECTIVE, name);
  // The length test keeps "1.10" from passing as 1.1. Without schema_by_directive the version is
  // checked but changes nothing.
  if (e->cfg.schema_by_directive) e_version_rules(e, i - v == 3 && std::memcmp(e->cur.text + v, "1.1", 3) == 0);
  return ZRN_OK;
}

// "!", "!!" or "!" word characters "!".
bool valid_handle(const char *h, uint64_t n) noexcept {
  if (n == 0 || h[0] != '!') return false;
  if (n == 1) return true;
  if (h[n - 1] != '!') return false;
  // Checks only the bytes between the two marks: none for "!!", index 1 alone for "!e!".
  for (uint64_t i = 1; i + 1 < n; ++i) {
    unsigned char c = static_cast<unsigned char>(h[i]);
    if (!zrn_ct(c, ZRN_CT_ALPHA | ZRN_CT_DIGIT) && c != '-') return false;
  }
  return true;
}

int tag_directive(zrn_engine *e, uint64_t name, uint64_t end) noexcept {
  uint64_t h = skip_blanks(e, name + 3, end);
  uint64_t h_end = skip_word(e, h, end);
  uint64_t p = skip_blanks(e, h_end, end);
  uint64_t p_end = skip_word(e, p, end);
  if (h == name + 3 || p == h_end || p_end == p || !valid_handle(e->cur.text + h, h_end - h) ||
      !rest_is_comment(e, p_end, end))
    return e_fail(e, ZRN_ERR_DIRECTIVE, h);
  // Handle and prefix are slices into the run's text, not copies, so they are valid only as long
  // as that text.
  zrn_slice handle{e->cur.text + h, static_cast<uint32_t>(h_end - h)};
  for (int32_t i = 0; i < e->doc.tag_count; ++i) {
    const zrn_slice &seen = e->doc.tag_handles[i].handle;
    if (seen.len == handle.len && std::memcmp(seen.ptr, handle.ptr, handle.len) == 0)
      return e_fail(e, ZRN_ERR_DIRECTIVE, h);
  }
  // Tested before the store below, which would otherwise write past the array when a ninth handle
  // comes.
  if (e->doc.tag_count >= ZRN_TAG_HANDLES_MAX)
    return e_fail_message(e, ZRN_ERR_DIRECTIVE, name - 1, k_tag_limit_message);
  e->doc.tag_handles[e->doc.tag_count++] =
      zrn_tag_handle{handle, zrn_slice{e->cur.text + p, static_cast<uint32_t>(p_end - p)}};
  return ZRN_OK;
}

}  // namespace

// Schema and compat must change together: start_document reports the version from the schema
// pointer alone.
void e_version_rules(zrn_engine *e, bool yaml11) noexcept {
  e->cfg.schema = yaml11 ? &k_compat11 : &k_core12;
  e->cfg.compat = yaml11;
}

int e_directive(zrn_engine *e, const zrn_line *cls) noexcept {
  uint64_t name = cls->start + 1;
  uint64_t end = cls->end;
  if (name_is(e, name, end, "YAML")) return yaml_directive(e, name, end);
  if (name_is(e, name, end, "TAG")) return tag_directive(e, name, end);
  // Other directives are reserved: read and ignored.
  return ZRN_OK;
}
