// UTF-16 and UTF-32 to UTF-8.
#pragma once

#include <cstdint>

#include "core/alloc.h"

enum zrn_encoding : int {
  ZRN_ENC_UTF8 = 1,  // never transcoded
  ZRN_ENC_UTF16LE = 2,
  ZRN_ENC_UTF16BE = 3,
  ZRN_ENC_UTF32LE = 4,
  ZRN_ENC_UTF32BE = 5,
};

enum : int {
  ZRN_TRANSCODE_OK = 0,
  ZRN_TRANSCODE_ARGUMENT = -1,    // out, alloc or out_len null, or data null with a length
  ZRN_TRANSCODE_ILL_FORMED = -2,  // not an encoding code 2..5, or input not well-formed
  ZRN_TRANSCODE_NOMEM = -3,       // the output buffer could not be had
};

// Converts data[0, len) to UTF-8 in a new NUL-terminated buffer from alloc
// (*out, *out_len without the NUL); the caller releases it. A len of 0 gives
// a null *out and *out_len 0. On failure nothing stays allocated; for
// ill-formed input *err_offset (when given) is the offset of the fault.
int zrn_transcode_to_utf8(const zrn_allocator *alloc, int encoding, const void *data, uint64_t len,
                          char **out, uint64_t *out_len, uint64_t *err_offset) noexcept;
