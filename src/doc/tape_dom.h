// A node store built from a JSON tape: the nodes the direct JSON builder
// writes for the same text.
#pragma once

#include "core/alloc.h"
#include "doc/store.h"
#include "vozarezaz.h"

// The store of the tape's document, or null when the tape is none a JSON
// text could give (a record or range outside it, unbalanced brackets, a
// number record that is no JSON number) or memory runs out. Derives the
// columns of a word-form tape first. The store refers to the tape's text,
// which must outlive it; the tape itself may be freed afterwards.
zrn_dom *zrn_dom_from_tape(zarnel_tape *tape, const zrn_allocator *alloc) noexcept;
