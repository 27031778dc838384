// Building a node store from a YAML tape.
#pragma once

#include "doc/dom.h"
#include "ytape/tape.h"

// Replays every record of the tape into the builder, which stands over an
// empty store of the tape's text: the store the builder makes when the
// engine drives it directly. 0, or -1 when a record is malformed, refers
// outside the source or is refused (the builder's failure then says why,
// when it knows).
int dom_from_ytape(zrn_dom_builder *builder, const zrn_ytape *tape) noexcept;
