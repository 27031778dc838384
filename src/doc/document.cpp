// Parsing a YAML stream into a document, and the document handle.
#include "doc/document.h"

#include "core/error.h"
#include "core/limits.h"
#include "doc/comments.h"
#include "doc/dom.h"
#include "doc/key_passes.h"
#include "doc/node_marks.h"
#include "doc/parse.h"
#include "engine/engine.h"
#include "text/prepare.h"
#include "ytape/tape.h"

namespace {

constexpr uint32_t k_known_parse_flags = ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_UNIQUE_KEYS |
                                         ZARNEL_PARSE_POSITIONS | ZARNEL_PARSE_FOLLOW_ALIASES |
                                         ZARNEL_PARSE_COMMENTS;
// The flags that change how the store is built: they build it straight from the events.
constexpr uint32_t k_store_parse_flags =
    ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_UNIQUE_KEYS | ZARNEL_PARSE_POSITIONS | ZARNEL_PARSE_COMMENTS;
// Of those, the flags that read node positions: the passes report where a key stands.
constexpr uint32_t k_position_parse_flags =
    ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_UNIQUE_KEYS | ZARNEL_PARSE_POSITIONS;

int nomem_status() noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return ZARNEL_ERR_NOMEM;
}

// Only memory and depth failures keep a status of their own; other codes, ZRN_ERR_INTERNAL among
// them, become a parse error.
int status_of_record(uint32_t code) noexcept {
  return code == ZRN_ERR_NOMEM   ? ZARNEL_ERR_NOMEM
         : code == ZRN_ERR_DEPTH ? ZARNEL_ERR_DEPTH
                                 : ZARNEL_ERR_PARSE;
}

// The thread's record after a failed run: the engine's own error when it has
// one; else the reason the sink refused (refusal, 0 when unknown), at the
// engine's position. A blank record never replaces the thread's last error.
int report_run_failure(const zrn_engine *e, uint32_t refusal) noexcept {
  zrn_error *tls = zrn_tls_error();
  const zrn_error *failure = zrn_engine_failure(e);
  if (failure->code != ZRN_ERR_NONE) {
    *tls = *failure;
    return status_of_record(failure->code);
  }
  uint32_t code = refusal ? refusal : static_cast<uint32_t>(ZRN_ERR_INTERNAL);
  uint64_t at = e->cur.pos < e->cur.size ? e->cur.pos : e->cur.size;
  uint32_t line = 0, column = 0;
  e_position(e, at, &line, &column);
  zrn_error_set(tls, code, line, column, at, nullptr);
  return status_of_record(code);
}

// The engine's options for a text that was prepared or, when not, is taken as
// prepared UTF-8 as it stands.
zrn_engine_options engine_options(const zarnel_parse_options *options, bool prepared) noexcept {
  zrn_engine_options o{};
  o.schema = &k_core12;
  o.presize_anchors = prepared;
  // Preparation left no NEL, LS or PS: the engine need not look for them again.
  o.breaks_normalized = prepared;
  o.text_checked = prepared;
  if (!options) return o;
  if (options->schema == ZARNEL_SCHEMA_COMPAT11) {
    o.schema = &k_compat11;
    o.compat = 1;
  }
  o.schema_by_directive = options->schema == ZARNEL_SCHEMA_AUTO;
  if (options->max_depth > 0) o.depth_limit = options->max_depth;
  return o;
}

// The budget bounds what a text can make the parse build; later edits
// through the building interface are the caller's to size. Nodes added
// later, outside every parsed document's range, take the core schema.
void end_parse_budget(zrn_dom_builder *builder) noexcept {
  builder->store.input_len = 0;
  if (builder->schema_by_directive) builder->store.schema = &k_core12;
}

// Runs the engine over the prepared text into a new store; null with *status set on failure.
zrn_dom *build_store(const zrn_allocator *alloc, const char *text, uint64_t len,
                     const zarnel_parse_options *options, bool prepared, int *status) noexcept {
  const zrn_engine_options engine_opts = engine_options(options, prepared);
  zrn_engine *e = zrn_engine_create(alloc, &engine_opts);
  if (!e) {
    *status = nomem_status();
    return nullptr;
  }
  // The builder's levels take some 9 KB that only the run needs: on the stack.
  zrn_dom_builder builder;
  if (zrn_parse_builder_init(&builder, alloc, engine_opts.schema, engine_opts.schema_by_directive, text, len) <
      0) {
    zrn_engine_destroy(e);
    *status = nomem_status();
    return nullptr;
  }
  const uint32_t flags = options ? options->flags & k_store_parse_flags : 0;
  zrn_sink sink =
      flags & k_position_parse_flags ? zrn_dom_marking_sink(&builder) : zrn_dom_sink(&builder, true);
  // Held aside (some 5 KB), for a parse that asks for it only.
  zrn_comment_recorder *comments = nullptr;
  if (flags & ZARNEL_PARSE_COMMENTS) {
    comments = static_cast<zrn_comment_recorder *>(zrn_alloc(alloc, sizeof(zrn_comment_recorder)));
    if (!comments) {
      zrn_dom_builder_abandon(&builder);
      zrn_engine_destroy(e);
      *status = nomem_status();
      return nullptr;
    }
    sink = zrn_dom_comment_sink(&builder, comments, sink.on_event);
  }
  zrn_dom *store = nullptr;
  if (engine_run_impl(e, text, len, &sink, 1, 1) != 0) {
    *status = report_run_failure(e, builder.failure);
    if (comments) zrn_comment_recorder_release(comments);
    zrn_dom_builder_abandon(&builder);
  } else if (comments && !zrn_comment_recorder_finish(comments)) {
    *status = nomem_status();
    zrn_dom_builder_abandon(&builder);
  } else {
    end_parse_budget(&builder);
    if (flags && (*status = zrn_dom_apply_parse_flags(&builder.store, flags, len)) != ZARNEL_OK) {
      zrn_dom_builder_abandon(&builder);
    } else {
      zrn_dom_trim(&builder.store);
      store = zrn_dom_builder_finish(&builder);
      if (!store) *status = nomem_status();
    }
  }
  zrn_release(alloc, comments);
  zrn_engine_destroy(e);
  return store;
}

// What a tape-mode parse hands its document.
struct recorded {
  zrn_ytape *tape;  // from alloc
  zrn_pool *pool;   // the engine's: the tape's decoded texts live there
  char *text;       // the engine's copy of the text, when it made one
};

void release_recorded(const zrn_allocator *alloc, recorded *r) noexcept {
  if (r->tape) ytap_free(r->tape);
  zrn_release(alloc, r->tape);
  zrn_pool_destroy(r->pool);
  zrn_release(alloc, r->text);
  *r = recorded{};
}

// Records the prepared text on a tape. 1 with *out filled when it holds a
// document; 0 with *status set otherwise (ZARNEL_OK for an empty stream).
int record_tape(const zrn_allocator *alloc, const char *text, uint64_t len, const zarnel_parse_options *options,
                bool prepared, int *status, recorded *out) noexcept {
  *out = recorded{};
  const zrn_engine_options engine_opts = engine_options(options, prepared);
  zrn_engine *e = zrn_engine_create(alloc, &engine_opts);
  out->tape = static_cast<zrn_ytape *>(zrn_alloc(alloc, sizeof(zrn_ytape)));
  if (!e || !out->tape || ytap_init(out->tape, text, len) < 0) {
    zrn_engine_destroy(e);
    zrn_release(alloc, out->tape);
    out->tape = nullptr;
    *status = nomem_status();
    return 0;
  }
  zrn_ytape *tape = out->tape;
  // The fast recorders take prepared texts only: they read no other breaks than LF and CRLF.
  const int32_t depth_limit = zrn_nesting_limit(engine_opts.depth_limit);
  if (prepared &&
      (ytap_flow_rooted(tape, depth_limit) == 0 || ytap_fused_run(tape, engine_opts.schema, depth_limit) == 0)) {
    zrn_engine_destroy(e);
    ytap_trim(tape);
    out->pool = tape->pool;
    return 1;
  }
  // A recorder that declines leaves the tape empty for the engine.
  const zrn_sink sink = yt_sink(tape);
  int recorded_documents = 0;
  if (engine_run_impl(e, text, len, &sink, 1, 1) != 0) {
    *status = report_run_failure(e, out->tape->failure);
  } else if (out->tape->documents == 0) {
    *status = ZARNEL_OK;
  } else {
    // The tape refers to texts in the engine's pool and copy: they go with it.
    zrn_engine_hand_over_texts(e, &out->pool, &out->text);
    ytap_trim(tape);
    recorded_documents = 1;
  }
  zrn_engine_destroy(e);
  if (!recorded_documents) release_recorded(alloc, out);
  return recorded_documents;
}

// A document holding the text's tape; null with *status set when there is
// none (ZARNEL_OK for an empty stream).
zarnel_document *tape_document(const zrn_allocator *alloc, const char *text, uint64_t len,
                               const zarnel_parse_options *options, bool prepared, int *status) noexcept {
  recorded r;
  if (!record_tape(alloc, text, len, options, prepared, status, &r)) return nullptr;
  zarnel_document *doc = zrn_document_wrap(nullptr, alloc);
  if (!doc) {
    release_recorded(alloc, &r);
    *status = nomem_status();
    return nullptr;
  }
  doc->tape = r.tape;
  doc->tape_pool = r.pool;
  doc->tape_text = r.text;
  doc->schema_by_directive = options && options->schema == ZARNEL_SCHEMA_AUTO;
  return doc;
}

// A document around the store built straight from the text; null with *status set when there is none.
zarnel_document *direct_document(const zrn_allocator *alloc, const char *text, uint64_t len,
                                 const zarnel_parse_options *options, bool prepared, int *status) noexcept {
  zrn_dom *store = build_store(alloc, text, len, options, prepared, status);
  if (!store || store->root_count == 0) {
    if (store) *status = ZARNEL_OK;
    zrn_dom_destroy(store);
    return nullptr;
  }
  zarnel_document *doc = zrn_document_wrap(store, alloc);
  if (!doc) {
    zrn_dom_destroy(store);
    *status = nomem_status();
  }
  return doc;
}

}  // namespace

int zrn_parse_builder_init(zrn_dom_builder *builder, const zrn_allocator *alloc, const zrn_schema *schema,
                           bool schema_by_directive, const char *text, uint64_t len) noexcept {
  if (zrn_dom_builder_init(builder, alloc) < 0) return -1;
  zrn_dom *store = &builder->store;
  store->schema = schema;
  builder->schema_by_directive = schema_by_directive;
  store->input_len = len;
  store->source = text;
  store->source_len = len;
  // Texts hold one node per 10 to 40 bytes as a rule; denser ones grow the array.
  zrn_dom_reserve(store, len / 8 + 64, len / 16 + 256);
  return 0;
}

zrn_dom *zrn_parse_builder_settle(zrn_dom_builder *builder) noexcept {
  end_parse_budget(builder);
  zrn_dom_trim(&builder->store);
  return zrn_dom_builder_finish(builder);
}

zarnel_document *zrn_document_wrap(zrn_dom *store, const zrn_allocator *alloc) noexcept {
  auto *doc = static_cast<zarnel_document *>(zrn_alloc(alloc, sizeof(zarnel_document)));
  if (!doc) return nullptr;
  if (pthread_mutex_init(&doc->lock, nullptr) != 0) {
    zrn_release(alloc, doc);
    return nullptr;
  }
  doc->dom = store;
  doc->alloc = alloc;
  doc->compat11 = 0;
  doc->follow_aliases = 0;
  doc->owned_input = nullptr;
  doc->owned_input_len = 0;
  doc->input = nullptr;
  doc->tape = nullptr;
  doc->tape_pool = nullptr;
  doc->tape_text = nullptr;
  doc->schema_by_directive = 0;
  doc->json_tape = nullptr;
  return doc;
}

zarnel_document *zrn_parse_impl(const zrn_allocator *alloc, const char *data, uint64_t len,
                                const zarnel_parse_options *options, bool skip_preparation, int *status,
                                zrn_parse_mode mode) noexcept {
  int ignored;
  if (!status) status = &ignored;
  if (!data && len) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "null data with a length of %llu bytes",
                  static_cast<unsigned long long>(len));
    *status = ZARNEL_ERR_ARGUMENT;
    return nullptr;
  }
  if (options && options->schema > ZARNEL_SCHEMA_AUTO) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "unknown schema %u in the parse options",
                  static_cast<unsigned>(options->schema));
    *status = ZARNEL_ERR_ARGUMENT;
    return nullptr;
  }
  if (options && (options->flags & ~k_known_parse_flags)) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "unknown flags 0x%x in the parse options",
                  static_cast<unsigned>(options->flags & ~k_known_parse_flags));
    *status = ZARNEL_ERR_ARGUMENT;
    return nullptr;
  }
  zrn_prepared in{data ? data : "", len, nullptr, 0};
  int st = skip_preparation ? zrn_check_text_length(len) : zrn_prepare_input(alloc, in.text, len, &in);
  if (st != ZARNEL_OK) {
    *status = st;
    return nullptr;
  }
  const bool reads_positions = options && (options->flags & k_store_parse_flags);
  zarnel_document *doc = mode == zrn_parse_mode::tape && !reads_positions
                             ? tape_document(alloc, in.text, in.len, options, !skip_preparation, status)
                             : direct_document(alloc, in.text, in.len, options, !skip_preparation, status);
  if (!doc) {
    zrn_release(alloc, in.owned);
    return nullptr;
  }
  doc->compat11 = options && options->schema == ZARNEL_SCHEMA_COMPAT11;
  doc->follow_aliases = options && (options->flags & ZARNEL_PARSE_FOLLOW_ALIASES);
  doc->owned_input = in.owned;
  doc->owned_input_len = in.owned_len;
  doc->input = data;
  *status = ZARNEL_OK;
  return doc;
}

namespace {
constexpr zrn_parse_mode k_default_mode = zrn_parse_mode::direct;
}  // namespace

extern "C" {

// The parse entry points build the nodes at once: a tape and its replay do
// not yet cost less than that on every input. Tape mode stays for the tests
// and benchmarks that name it.
ZARNEL_API zarnel_document *zarnel_parse(const char *data, size_t len, int *status) {
  return zrn_parse_impl(&zrn_system_allocator, data, len, nullptr, false, status, k_default_mode);
}

ZARNEL_API zarnel_document *zarnel_parse_ex(const char *data, size_t len, const zarnel_parse_options *options,
                                            int *status) {
  return zrn_parse_impl(&zrn_system_allocator, data, len, options, false, status, k_default_mode);
}

ZARNEL_API void zarnel_document_free(zarnel_document *doc) {
  if (!doc) return;
  const zrn_allocator *alloc = doc->alloc;
  pthread_mutex_destroy(&doc->lock);
  zrn_doc_drop_tape(doc);
  zrn_dom_destroy(doc->dom);
  zrn_release(alloc, doc->owned_input);
  zrn_release(alloc, doc);
}

ZARNEL_API size_t zarnel_document_count(zarnel_document *doc) {
  zrn_dom *store = zrn_doc_dom(doc);
  return store ? store->root_count : 0;
}

ZARNEL_API zarnel_node *zarnel_document_root(zarnel_document *doc, size_t i) {
  zrn_dom *store = zrn_doc_dom(doc);
  // An index out of range gives null without an error record; only a failed handle sets one. Each
  // successful call makes a new handle.
  if (!store || i >= store->root_count) return nullptr;
  zarnel_node *root = zrn_handle_new(doc, store->roots[i]);
  if (!root) nomem_status();
  return root;
}

}  // extern "C"
