// A schema that resolves nothing: for readers whose events carry no tag id,
// so that no plain scalar pays for a resolution nobody reads.
#pragma once

#include "doc/schema.h"

extern const zrn_schema k_untyped_schema;
