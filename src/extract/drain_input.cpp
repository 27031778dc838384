// Text into value records: strict JSON through a node store, everything else
// through the event engine, whose events become records as they come. JSON
// is read as JSON reads it: a UTF-8 mark is skipped and the UTF-8 checked,
// but its characters are not held to YAML's printable set and a line
// separator inside a string stays one; every other text is prepared as
// parsing prepares it.
#include "extract/drain_input.h"

#include <cstdlib>

#include "core/error.h"
#include "engine/engine.h"
#include "extract/json_input.h"
#include "text/byte_order_mark.h"
#include "text/prepare.h"
#include "text/transcode.h"

namespace {

inline uint32_t text_len(const zrn_slice &s) noexcept {
  return s.ptr ? s.len : 0;
}

int on_event(void *user, const zrn_event *ev) noexcept {
  auto *w = static_cast<zrn_value_walk *>(user);
  if (ev->kind != ZARNEL_EVENT_ALIAS && text_len(ev->anchor))
    zrn_walk_anchor(w, ev->anchor.ptr, ev->anchor.len);
  switch (ev->kind) {
    case ZARNEL_EVENT_DOCUMENT_START:
      zrn_walk_document(w);
      break;
    case ZARNEL_EVENT_SEQUENCE_START:
      zrn_walk_open(w, ZARNEL_VALUE_SEQ_START, 0);
      break;
    case ZARNEL_EVENT_MAPPING_START:
      zrn_walk_open(w, ZARNEL_VALUE_MAP_START, 0);
      break;
    case ZARNEL_EVENT_SEQUENCE_END:
    case ZARNEL_EVENT_MAPPING_END:
      zrn_walk_close(w);
      break;
    case ZARNEL_EVENT_SCALAR:
      zrn_walk_scalar(w, ev->tag_id, ev->implicit != 0, ev->value.ptr, text_len(ev->value));
      break;
    case ZARNEL_EVENT_ALIAS:
      zrn_walk_alias(w, ev->value.ptr, text_len(ev->value));
      break;
    default:
      break;
  }
  return w->failed ? -1 : 0;
}

// The status of a failed run: the walk's own reason, or the engine's error,
// which keeps its kind (memory and depth are not syntax errors).
int run_failure(const zrn_engine *e, const zrn_value_walk *w) noexcept {
  if (w->failed) return ZARNEL_ERR_NOMEM;  // zrn_walk_finish records it
  const zrn_error *failure = zrn_engine_failure(e);
  zrn_error *tls = zrn_tls_error();
  if (failure->code == ZRN_ERR_NONE) {
    zrn_error_set(tls, ZRN_ERR_INTERNAL, 0, 0, 0, nullptr);
    return ZARNEL_ERR_PARSE;
  }
  *tls = *failure;
  return failure->code == ZRN_ERR_NOMEM   ? ZARNEL_ERR_NOMEM
         : failure->code == ZRN_ERR_DEPTH ? ZARNEL_ERR_DEPTH
                                          : ZARNEL_ERR_PARSE;
}

// 1 with *status set when the text was strict JSON and has been read; 0 when
// it is to be read as YAML.
int from_json(const char *text, uint64_t len, zrn_value_walk *w, int *status) noexcept {
  if (!zrn_extract_looks_like_json(text, len)) return 0;
  // The tape checks the grammar and the UTF-8 as it goes.
  zrn_dom *store = zrn_extract_json_store(text, len, true, status);
  if (!store) return *status == ZARNEL_ERR_PARSE || *status == ZARNEL_ERR_ENCODING ? 0 : 1;
  zrn_walk_store(w, store);
  zrn_dom_destroy(store);
  *status = ZARNEL_OK;
  return 1;
}

int from_yaml(const char *text, uint64_t len, bool compat11, zrn_value_walk *w) noexcept {
  zrn_engine_options options{};
  options.schema = compat11 ? &k_compat11 : &k_core12;
  options.compat = compat11;
  options.breaks_normalized = 1;
  options.presize_anchors = 1;
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
  if (!e) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return ZARNEL_ERR_NOMEM;
  }
  zrn_sink sink{};
  sink.on_event = on_event;
  sink.user = w;
  sink.needs = ZRN_NEED_TAG_IDS;
  const int status = engine_run_impl(e, text, len, &sink, 1, 1) == 0 ? ZARNEL_OK : run_failure(e, w);
  zrn_engine_destroy(e);
  return status;
}

}  // namespace

int zrn_values_from_input(const char *data, size_t len, bool compat11, zrn_values *out) noexcept {
  *out = zrn_values{};
  if (!data) data = "";
  if (int status = zrn_check_text_length(len)) return status;
  auto *w = static_cast<zrn_value_walk *>(std::malloc(sizeof(zrn_value_walk)));
  if (!w) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return ZARNEL_ERR_NOMEM;
  }
  zrn_walk_init(w, compat11);
  int status = ZARNEL_OK;
  zrn_prepared prepared{};
  const zrn_byte_order_mark &mark = zrn_detect_mark(data, len);
  const bool utf8_json =
      mark.encoding == ZRN_ENC_UTF8 && from_json(data + mark.length, len - mark.length, w, &status);
  if (!utf8_json) {
    status = zrn_prepare_input(&zrn_system_allocator, data, len, &prepared);
    // A UTF-16 or UTF-32 text is JSON only once it is UTF-8.
    if (status == ZARNEL_OK &&
        (mark.encoding == ZRN_ENC_UTF8 || !from_json(prepared.text, prepared.len, w, &status)))
      status = from_yaml(prepared.text, prepared.len, compat11, w);
  }
  if (status == ZARNEL_OK || w->failed)
    status = zrn_walk_finish(w, out);
  else
    zrn_walk_release(w);
  std::free(w);
  zrn_release(&zrn_system_allocator, prepared.owned);
  return status;
}
