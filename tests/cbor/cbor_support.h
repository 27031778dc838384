// Helpers of the CBOR tests: hex texts, and a document shown in a compact
// notation close to CBOR's diagnostic notation, through the public queries.
#pragma once

#include <string>

#include <vozarezaz.h>

// The bytes of a hex text; blanks are skipped.
std::string cbor_hex_bytes(const std::string &hex);
// Lower-case hex of bytes.
std::string cbor_bytes_hex(const std::string &bytes);

// The tree of node: ints and floats by their text, strings in double quotes
// with \" and \\ escaped, !!binary scalars as h'hex', other scalars (bool,
// null, undefined, simple(n)) bare, [a, b], {k: v}, and each CBOR tag n as
// n(...) around the item.
std::string cbor_show(const zarnel_node *node);

// The root of the item decoded from hex, shown; "error N" with the status on failure.
std::string cbor_decode_show(const std::string &hex, int strict = 0);

// The CBOR encoding of a YAML text's only document, as hex; "error N" with
// the encoder's last message's status when it fails.
std::string cbor_encode_yaml(const std::string &yaml, unsigned flags = 0);
