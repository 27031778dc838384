// The document handle: a node store, the text it refers to, and the lock
// that guards building the store on first use.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "core/alloc.h"
#include "core/pool.h"
#include "doc/store.h"

struct zrn_ytape;
struct zarnel_tape;

struct zarnel_document {
  zrn_dom *dom;
  const zrn_allocator *alloc;
  uint32_t compat11;  // the YAML 1.1 schema was chosen
  uint8_t follow_aliases;  // queries of an alias answer for the node it refers to
  char *owned_input;  // the prepared text when it had to be copied
  uint64_t owned_input_len;
  const char *input;  // the caller's buffer as passed
  // A parse recorded as a tape and not yet built into nodes (dom is then
  // null): the tape, the engine's pool its decoded texts live in, and the
  // engine's copy of the text when it normalized the breaks itself.
  zrn_ytape *tape;
  zrn_pool *tape_pool;
  char *tape_text;
  uint8_t schema_by_directive;  // the tape's documents read by their %YAML directives
  // A strict JSON text recorded as a JSON tape and not yet built into nodes
  // (dom is then null); the tape refers to the caller's buffer.
  zarnel_tape *json_tape;
  pthread_mutex_t lock;
};

// The document's node store: the one gate through which every reader of
// nodes goes. A document that holds a tape builds its store here, once,
// under its lock; null when that fails (the thread's record says why, and
// a later call tries again).
zrn_dom *zrn_doc_dom(zarnel_document *doc) noexcept;
// Releases the tape of a document (YAML or JSON) and what it refers to.
void zrn_doc_drop_tape(zarnel_document *doc) noexcept;

// A document around a store, which it then owns; null (store untouched) when
// the record or its mutex cannot be had.
zarnel_document *zrn_document_wrap(zrn_dom *store, const zrn_allocator *alloc) noexcept;
