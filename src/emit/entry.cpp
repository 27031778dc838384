// The serializer's entry points: where the text goes (a new buffer, the
// caller's buffer or a stream callback) and in which mode.
#include <cstddef>

#include "core/error.h"
#include "doc/document.h"
#include "emit/emit.h"

namespace {

// JSON gets width 0 instead, and a caller's width replaces this only when it is positive.
constexpr int32_t k_default_width = 80;
// JSON repeats an alias's target wherever the alias stands. Real files that
// reuse anchored blocks grow a few dozen times at most; a blow-up grows
// without bound. The floor lets small files reuse big blocks freely.
constexpr uint64_t k_alias_budget_floor = uint64_t{64} << 20;
// The two limits cross at about 671,000 input bytes: a 1 MiB document gets 100 MiB, while a 100
// KiB one would get under 10 MiB and so takes the 64 MiB floor.
constexpr uint64_t k_alias_budget_per_input_byte = 100;

// All state of one serializing call. The emitter holds pointers to the writers, the plan and the
// order beside it, so a session must not be copied or moved once begin has run. The empty
// initializers matter too: end reads these members even when begin stopped early.
struct session {
  bool general = false;  // every shortcut declines (wr_general_only)
  zrn_emitter e{};
  zrn_writer w;
  zrn_anchor_plan plan{};
  zrn_key_order order{};
  zrn_writer key_w;
};

// A new flag must be added here as well, or read_layout_options rejects the call that sets it.
constexpr uint32_t k_known_flags = ZARNEL_EMIT_SORT_KEYS | ZARNEL_EMIT_BLOCK | ZARNEL_EMIT_WRAP_SCALARS;
// Beyond this a JSON indent is a mistake, not a layout.
constexpr int32_t k_json_indent_max = 64;

// The fields of options the caller's record holds.
bool has_field(const zarnel_emit_options *options, size_t end) noexcept {
  // `end` is the offset just past the wanted field. A caller with a shorter record, or none, gets
  // false, and the field is never read.
  return options && options->size >= end;
}

// Zero in the options means the default, so a caller cannot ask for a budget of nothing this way.
uint64_t alias_budget(const zrn_dom *dom, const zarnel_emit_options *options) noexcept {
  if (has_field(options, offsetof(zarnel_emit_options, alias_budget) + sizeof options->alias_budget) &&
      options->alias_budget != 0)
    return options->alias_budget;
  // The larger of the two lengths counts as the input size; serialize_grown sizes its first buffer
  // by the same rule.
  const uint64_t input = dom->source_len > dom->input_len ? dom->source_len : dom->input_len;
  const uint64_t relative = input * k_alias_budget_per_input_byte;
  return relative > k_alias_budget_floor ? relative : k_alias_budget_floor;
}

// Returns false so that a bool function can record the error and leave in one statement.
bool fail(uint32_t code, const char *message) noexcept {
  zrn_error_set(zrn_tls_error(), code, 0, 0, 0, "%s", message);
  return false;
}

uint32_t flags_of(const zarnel_emit_options *options) noexcept {
  return has_field(options, offsetof(zarnel_emit_options, flags) + sizeof options->flags) ? options->flags : 0;
}

int32_t json_indent_of(const zarnel_emit_options *options) noexcept {
  return has_field(options, offsetof(zarnel_emit_options, json_indent) + sizeof options->json_indent)
             ? options->json_indent
             : 0;
}

bool has_alias(const zrn_dom *dom) noexcept {
  for (uint32_t i = 0; i < dom->node_count; ++i)
    if (zrn_node_kind(dom->nodes[i]) == ZARNEL_NODE_ALIAS) return true;
  return false;
}

// The flags and the JSON indent; false (recorded) when they make no sense.
bool read_layout_options(zrn_emitter &e, const zarnel_emit_options *options, bool json) noexcept {
  const uint32_t flags = flags_of(options);
  // Unknown bits are an error rather than ignored, and this holds for JSON as well as YAML.
  if (flags & ~k_known_flags) return fail(ZRN_ERR_STATE, "unknown bits in zarnel_emit_options.flags");
  const int32_t indent = json_indent_of(options);
  if (indent < 0 || indent > k_json_indent_max)
    return fail(ZRN_ERR_STATE, "zarnel_emit_options.json_indent is outside 0 to 64");
  if (json) {
    // Compact output wins over an indent, though an indent out of range has already failed above.
    // The block and wrap flags are accepted for JSON but have no effect there.
    if (!e.compact) e.json_indent = indent;
  } else {
    // Canonical form overrides both layout flags, so begin must set e.canonical before it calls
    // this function.
    e.block_all = (flags & ZARNEL_EMIT_BLOCK) && !e.canonical;
    e.wrap = (flags & ZARNEL_EMIT_WRAP_SCALARS) && !e.canonical;
  }
  return true;
}

// Sets up the emitter over the document's store; false (recorded) on failure.
bool begin(session *s, zarnel_document *doc, const zarnel_emit_options *options, bool json,
           bool compact) noexcept {
  if (!doc) return fail(ZRN_ERR_STATE, "null document to serialize");
  const zrn_dom *dom = zrn_doc_dom(doc);
  if (!dom) return fail(ZRN_ERR_STATE, "the document has no node store to serialize");
  zrn_emitter &e = s->e;
  e.dom = dom;
  // Both point into the session, not at a finished writer: the caller still has to run wr_init on
  // it before zrn_emit_run.
  e.w = e.out = &s->w;
  e.width = json ? 0 : k_default_width;
  // JSON skips these fields entirely, as does a record too short to hold them.
  if (!json && has_field(options, 16)) {
    e.canonical = options->canonical != 0;
    e.explicit_start = options->explicit_start != 0;
    if (options->width > 0) e.width = options->width;
  }
  e.json = json;
  e.compact = compact;
  if (!read_layout_options(e, options, json)) return false;
  const bool sorted = flags_of(options) & ZARNEL_EMIT_SORT_KEYS;
  if (sorted) {
    if (!zrn_key_order_make(&s->order, dom, e.canonical)) return false;
    // Set only after the order was made, since end takes a non-null pointer as the sign that there
    // is one to free.
    e.order = &s->order;
  }
  // Interface edits may leave aliases out of reading order, and sorting
  // may move an alias before its anchor.
  if (!json && ((dom->mut_ready && dom->mut_aliases) || (sorted && has_alias(dom)))) {
    // The plan is built from e.order, so the sorting step has to come first. With sorting off,
    // e.order is null here.
    if (!zrn_anchor_plan_make(&s->plan, dom, e.order)) return false;
    e.plan = &s->plan;
    e.seats = s->plan.seat;
    e.named = s->plan.name;
  }
  if (e.canonical && !json) {
    if (!zrn_nametab_init(&e.anchor_names, &zrn_system_allocator, ZRN_NAMETAB_INITIAL_SLOTS))
      return fail(ZRN_ERR_NOMEM, "out of memory");
    // Tells end to free the table, and zrn_emit_run to clear it at the start of each pass.
    e.have_names = 1;
  }
  if (json) {
    // Enough for one bit per node, and never zero bytes: 0 nodes give 1 byte, 8 or 9 nodes give 2.
    const uint64_t bytes = dom->node_count / 8 + 1;
    e.open = static_cast<uint8_t *>(zrn_alloc(&zrn_system_allocator, bytes));
    if (!e.open) return fail(ZRN_ERR_NOMEM, "out of memory");
    std::memset(e.open, 0, bytes);
    e.key_w = &s->key_w;
    e.alias_budget = alias_budget(dom, options);
  }
  return true;
}

// Runs after every begin, failed ones included, so whatever begin sets up must be recognizable
// here as made or not made.
void end(session *s) noexcept {
  zrn_anchor_plan_free(&s->plan);
  if (s->e.order) zrn_key_order_free(&s->order);
  if (s->e.have_names) zrn_nametab_free(&s->e.anchor_names);
  zrn_release(&zrn_system_allocator, s->e.open);
  zrn_release(&zrn_system_allocator, s->e.flow_memo);
}

// One pass into a buffer that grows; the text, zero-terminated, or null.
char *serialize_grown(session *s, size_t *len_out) noexcept {
  const zrn_dom *dom = s->e.dom;
  // A first guess that output is about as long as input: 1000 bytes start with 1064, and 100 bytes
  // with the minimum of 256.
  uint64_t cap = (dom->source_len > dom->input_len ? dom->source_len : dom->input_len) + 64;
  if (cap < 256) cap = 256;
  auto *data = static_cast<char *>(zrn_alloc(&zrn_system_allocator, cap));
  if (!data) {
    fail(ZRN_ERR_NOMEM, "out of memory");
    return nullptr;
  }
  wr_init(&s->w, ZRN_WR_GROW, data, cap);
  if (s->general) wr_general_only(&s->w);
  zrn_emit_run(&s->e);
  // Read back from the writer, because growing may have moved the text away from `data`.
  char *text = s->w.heap;
  if (s->w.oom || s->e.failure) {
    // Only the lack of memory is recorded here; em_fail has already recorded an emitter failure.
    if (s->w.oom) fail(ZRN_ERR_NOMEM, "out of memory while writing the output");
    zrn_release(&zrn_system_allocator, text);
    return nullptr;
  }
  const uint64_t len = s->w.len;
  // Shrunk in place where the allocator can, rather than copied.
  if (s->w.cap - (len + 1) > s->w.cap / 8) {
    // Shrinks only when more than an eighth is spare. With a capacity of 1064, a text of 900
    // leaves 163 over, above 133, and is shrunk; one of 950 leaves 113 and stays. A null result
    // keeps the old block.
    if (auto *fit = static_cast<char *>(zrn_sys_shrink(nullptr, text, len + 1))) text = fit;
  }
  text[len] = '\0';
  // Written on success only; after a failure the caller's variable keeps its old value.
  if (len_out) *len_out = static_cast<size_t>(len);
  return text;
}

char *serialize_new(zarnel_document *doc, const zarnel_emit_options *options, bool json, bool compact,
                    size_t *len_out, bool general = false) noexcept {
  session s;
  s.general = general;
  char *text = begin(&s, doc, options, json, compact) ? serialize_grown(&s, len_out) : nullptr;
  // Needed on both paths, since a failed begin may already have allocated some of its parts.
  end(&s);
  return text;
}

}  // namespace

char *zrn_serialize_general(zarnel_document *doc, const zarnel_emit_options *options, bool json, bool compact,
                            size_t *len) noexcept {
  return serialize_new(doc, options, json, compact, len, true);
}

extern "C" {

ZARNEL_API char *zarnel_serialize(zarnel_document *doc, size_t *len) {
  return serialize_new(doc, nullptr, false, false, len);
}

ZARNEL_API char *zarnel_serialize_ex(zarnel_document *doc, const zarnel_emit_options *options, size_t *len) {
  return serialize_new(doc, options, false, false, len);
}

ZARNEL_API size_t zarnel_serialize_into(zarnel_document *doc, char *buffer, size_t capacity) {
  return zarnel_serialize_into_ex(doc, nullptr, buffer, capacity);
}

// Returns the full text length without the closing zero, whether or not it was written, so a call
// with a null buffer measures. Zero is also the result on failure.
ZARNEL_API size_t zarnel_serialize_into_ex(zarnel_document *doc, const zarnel_emit_options *options,
                                           char *buffer, size_t capacity) {
  session s;
  uint64_t total = 0;
  if (begin(&s, doc, options, false, false)) {
    // The first pass only counts, so a buffer that is too small is left untouched.
    wr_init(&s.w, ZRN_WR_COUNT, nullptr, 0);
    total = zrn_emit_run(&s.e);
    if (s.e.failure) {
      total = 0;
    } else if (buffer && capacity > total) {
      // The strict comparison leaves room for the zero: a text of 10 bytes needs a capacity of 11.
      // The second pass can reuse the emitter because zrn_emit_run resets its counters.
      wr_init(&s.w, ZRN_WR_FIXED, buffer, capacity);
      zrn_emit_run(&s.e);
      buffer[total] = '\0';
    }
  }
  end(&s);
  return static_cast<size_t>(total);
}

ZARNEL_API char *zarnel_serialize_json(zarnel_document *doc, size_t *len) {
  return serialize_new(doc, nullptr, true, false, len);
}

ZARNEL_API char *zarnel_serialize_json_ex(zarnel_document *doc, size_t *len, int compact) {
  return serialize_new(doc, nullptr, true, compact != 0, len);
}

ZARNEL_API char *zarnel_serialize_json_opts(zarnel_document *doc, const zarnel_emit_options *options, size_t *len,
                                            int compact) {
  return serialize_new(doc, options, true, compact != 0, len);
}

// Returns the total length, or 0 on failure or when the callback stops the run. The callback may
// have received part of the text by then.
ZARNEL_API size_t zarnel_serialize_stream(zarnel_document *doc, const zarnel_emit_options *options,
                                          zarnel_write_callback write, void *user) {
  if (!write) {
    fail(ZRN_ERR_STATE, "null write callback");
    return 0;
  }
  session s;
  uint64_t total = 0;
  char *buffer = nullptr;
  if (begin(&s, doc, options, false, false)) {
    buffer = static_cast<char *>(zrn_alloc(&zrn_system_allocator, ZRN_WR_STREAM_CAP));
    if (!buffer) {
      fail(ZRN_ERR_NOMEM, "out of memory");
    } else {
      wr_init(&s.w, ZRN_WR_STREAM, buffer, ZRN_WR_STREAM_CAP);
      s.w.flush = write;
      s.w.flush_user = user;
      total = zrn_emit_run(&s.e);
      // Hands over what is still in the buffer; after a failure that remainder is dropped.
      if (!s.e.failure) wr_flush_all(&s.w);
      if (s.w.aborted) fail(ZRN_ERR_STATE, "the write callback asked to stop");
      if (s.w.aborted || s.e.failure) total = 0;
    }
  }
  // Still null when begin or the allocation failed.
  zrn_release(&zrn_system_allocator, buffer);
  end(&s);
  return static_cast<size_t>(total);
}

}  // extern "C"
