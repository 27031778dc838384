// Why a typed reader gives no value: the node it reads and the message it
// leaves in the thread's error record when there is none.
#pragma once

#include "doc/handle.h"

// The scalar tagged `tag` that a reader of h reads, seen through an alias
// when the document follows aliases; null when there is none, with the reason
// recorded and its status in *status (ZARNEL_ERR_ARGUMENT for a bad handle or
// a null out, ZARNEL_ERR_PARSE otherwise). Off the readers' common path.
const zrn_node *zrn_reader_scalar(const zarnel_node *h, const void *out, unsigned tag, int *status) noexcept;

// Records that the text of scalar n, tagged `tag`, is no value of that tag,
// and returns ZARNEL_ERR_PARSE.
int zrn_reader_refuse_text(const zrn_dom *s, const zrn_node &n, unsigned tag) noexcept;

// Writes text[0, len) for a message into dst, NUL-terminated: cut after at
// most ZRN_QUOTED_TEXT_BYTES bytes at a character boundary, with "..." when
// cut, and control bytes and ill-formed or invisible sequences escaped (\n, \t, \r, else \xNN a byte).
// Returns the bytes written before the NUL.
constexpr size_t ZRN_QUOTED_TEXT_BYTES = 40;
constexpr size_t ZRN_QUOTED_TEXT_MAX = ZRN_QUOTED_TEXT_BYTES * 4 + 3;  // every byte escaped, and "..."
size_t zrn_quote_text(char (&dst)[ZRN_QUOTED_TEXT_MAX + 1], const char *text, size_t len) noexcept;
