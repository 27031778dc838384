// Error record and per-thread last error.
#pragma once

#include <cstdint>

#include "vozarezaz.h"

// Record codes select a standard message; they are finer than status codes.
enum zrn_error_code : uint32_t {
  ZRN_ERR_NONE = 0,
  ZRN_ERR_STATE = 1,
  ZRN_ERR_NOMEM = 2,
  ZRN_ERR_DEPTH = 3,
  ZRN_ERR_ENCODING = 4,
  ZRN_ERR_TAB = 5,
  ZRN_ERR_UNTERMINATED = 6,
  ZRN_ERR_INDENT = 7,
  ZRN_ERR_KEY_LENGTH = 8,
  ZRN_ERR_ALIAS = 9,
  ZRN_ERR_ESCAPE = 10,
  ZRN_ERR_DIRECTIVE = 11,
  ZRN_ERR_INTERNAL = 12,
  ZRN_ERR_REQUIRED = 13,
};

constexpr unsigned ZRN_ERROR_MESSAGE_SIZE = 192;

struct zrn_error {
  uint32_t code;
  uint32_t line;    // 1-based; 0 when the reporter has no line
  uint32_t column;  // 1-based; 0 when the reporter has no line
  uint64_t offset;  // byte offset in the text the reporter scanned
  char message[ZRN_ERROR_MESSAGE_SIZE];
};

extern const char *const zrn_error_messages[ZRN_ERR_REQUIRED + 1];

// The calling thread's last failure; nothing clears it on success.
zrn_error *zrn_tls_error() noexcept;

// Fills err (ignored when null). With a null format the message is the
// standard text of code, or "unknown error code" above 13.
void zrn_error_set(zrn_error *err, unsigned code, unsigned line, unsigned column, uint64_t offset,
                   const char *format, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 6, 7)))
#endif
    ;

// Resets a record to code 0, position 0 and an empty message.
void zrn_error_clear(zrn_error *err) noexcept;
