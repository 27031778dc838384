// The document handle: a node store, the text it refers to, and the lock
// that guards building the store on first use.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "core/alloc.h"
#include "doc/store.h"

struct zarnel_document {
  zrn_dom *dom;
  const zrn_allocator *alloc;
  uint32_t compat11;  // the YAML 1.1 schema was chosen
  uint8_t follow_aliases;  // queries of an alias answer for the node it refers to
  char *owned_input;  // the prepared text when it had to be copied
  uint64_t owned_input_len;
  const char *input;  // the caller's buffer as passed
  pthread_mutex_t lock;
};

// The document's node store: the one gate through which every reader of nodes goes.
zrn_dom *zrn_doc_dom(zarnel_document *doc) noexcept;

// A document around a store, which it then owns; null (store untouched) when
// the record or its mutex cannot be had.
zarnel_document *zrn_document_wrap(zrn_dom *store, const zrn_allocator *alloc) noexcept;
