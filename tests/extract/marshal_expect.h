// What Ruby should load from the Marshal data of a document, described
// through the node queries alone, so that the check does not read the
// marshaller's own walk.
#pragma once

#include <string>

#include "vozarezaz.h"

// A description, one token per line: nil, true, false, "int <decimal>",
// "float <16 hex digits of the bits>", "str <hex bytes>", "sym <hex bytes>",
// "arr <n>" then n values, "hash <n>" then n keys and values, "anchor <id>"
// before the value an alias may name, "alias <id>".
struct marshal_expectation {
  std::string lines;
  bool expressible = true;  // false for merge keys, timestamps, binary scalars, forward aliases
};

// The description of document doc: all its documents as an array, or the
// first one alone (nil when there is none). compat11: the YAML 1.1 schema.
marshal_expectation marshal_expect(zarnel_document *doc, bool compat11, bool first_only);
