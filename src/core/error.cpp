/*
 * Fills error records with a code, a position and a message, formatted from the caller's arguments
 * or looked up by code, and gives each thread its own record.
 */
#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/limits.h"

static_assert(ZRN_KEY_LENGTH_MAX == 1024, "the key-length message names the limit");

// Indexed by record code, so entries must stay in the order of zrn_error_code.
const char *const zrn_error_messages[ZRN_ERR_REQUIRED + 1] = {
    "no error",
    "unexpected parser state",
    "out of memory",
    "nesting depth exceeds the limit",
    "ill-formed or unsupported character encoding",
    "tab character used as indentation",
    "unterminated quoted scalar",
    "inconsistent indentation",
    "simple key exceeds 1024 characters",
    "alias references an undefined anchor",
    "invalid escape sequence in double-quoted scalar",
    "invalid or unsupported directive",
    "internal invariant violation",
    "required descriptor node missing",
};

namespace {
// Zeroed at start, so a thread with no failure yet reads code 0 and an empty message.
thread_local zrn_error tls_error{};
}

zrn_error *zrn_tls_error() noexcept {
  return &tls_error;
}

void zrn_error_set(zrn_error *err, unsigned code, unsigned line, unsigned column, uint64_t offset,
                   const char *format, ...) noexcept {
  if (!err) return;
  err->code = code;
  err->line = line;
  err->column = column;
  err->offset = offset;
  if (format) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(err->message, sizeof err->message, format, args);
    va_end(args);
    // A negative result means formatting failed, so the message is emptied; text that is too long
    // is only cut to 191 bytes.
    if (n < 0) err->message[0] = '\0';
    return;
  }
  const char *text = code <= ZRN_ERR_REQUIRED ? zrn_error_messages[code] : "unknown error code";
  std::snprintf(err->message, sizeof err->message, "%s", text);
}

void zrn_error_clear(zrn_error *err) noexcept {
  if (err) std::memset(err, 0, sizeof *err);
}
