// Passes over a finished parse that the parse options ask for: unique keys
// and merge keys.
#pragma once

#include <cstdint>

#include "doc/store.h"

// Whether a key is the merge key: a plain untagged "<<", or one tagged !!merge.
bool dom_is_merge_key(const zrn_dom *store, uint32_t key) noexcept;

// Fails on the first key (in text order) equal to an earlier key of its
// mapping; merge keys are left out when skip_merge_keys. ZARNEL_OK, or a
// zarnel_status with the thread's error set.
int zrn_dom_check_unique_keys(zrn_dom *store, bool skip_merge_keys) noexcept;

// Applies the merge keys of every mapping, looking at and copying at most
// budget merged pairs and nodes together. ZARNEL_OK, or a zarnel_status
// with the thread's error set.
int zrn_dom_merge_keys(zrn_dom *store, uint64_t budget) noexcept;

// Puts each node that only merged-away values held in the place of the
// first alias to it, and anchors the nodes that unnamed aliases still refer
// to; false when out of memory.
bool zrn_dom_reattach_merged(zrn_dom *store) noexcept;

// Runs the passes that ZARNEL_PARSE_* flags ask for over a store built with
// marks, then drops the marks unless positions were asked for. input_len
// sizes the merge budget. ZARNEL_OK, or a zarnel_status as above.
int zrn_dom_apply_parse_flags(zrn_dom *store, uint32_t flags, uint64_t input_len) noexcept;
