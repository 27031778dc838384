// The node-store sink of the CBOR decoder.
#pragma once

#include "doc/dom.h"
#include "vozarezaz.h"

// The sink that appends each decoded item where builder stands.
zrn_cbor_sink cbor_dom_sink(zrn_dom_builder *builder) noexcept;

// The tag text a byte string carries when it has no CBOR tags.
constexpr char k_cbor_binary_uri[] = "tag:yaml.org,2002:binary";
constexpr uint32_t k_cbor_binary_uri_len = sizeof k_cbor_binary_uri - 1;
