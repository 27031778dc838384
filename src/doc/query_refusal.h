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
