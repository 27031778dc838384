// An engine event as the public record a push callback receives.
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/events.h"

// The leading fields of a public event, which tables of them hold ready and
// a fast path copies at once.
struct zrn_public_head {
  int32_t kind, style, flow, explicit_, implicit;
};
static_assert(offsetof(zarnel_event, kind) == 0 && offsetof(zarnel_event, implicit) == 16 &&
                  offsetof(zarnel_event, value) >= sizeof(zrn_public_head),
              "the leading fields of an event are those of a head");
inline void zrn_public_head_put(const zrn_public_head &head, zarnel_event *out) noexcept {
  std::memcpy(static_cast<void *>(out), &head, sizeof head);
}

inline void zrn_public_span(const zrn_slice &s, const char **ptr, uint64_t *len) noexcept {
  *ptr = s.len ? s.ptr : nullptr;
  *len = s.len;
}

// The anchor and tag, both absent on most events: tested together.
inline void zrn_public_props(const zrn_slice &anchor, const zrn_slice &tag, zarnel_event *out) noexcept {
  if ((anchor.len | tag.len) == 0) {
    out->anchor = out->tag = nullptr;
    out->anchor_len = out->tag_len = 0;
    return;
  }
  zrn_public_span(anchor, &out->anchor, &out->anchor_len);
  zrn_public_span(tag, &out->tag, &out->tag_len);
}

// A plain scalar without properties, as the key or the value of a one-line pair.
inline void zrn_public_plain(const zrn_slice &value, uint32_t line, uint32_t column, zarnel_event *out) noexcept {
  out->kind = ZARNEL_EVENT_SCALAR;
  out->style = ZARNEL_STYLE_PLAIN;
  out->flow = 0;
  out->explicit_ = 0;
  out->implicit = 1;
  zrn_public_span(value, &out->value, &out->value_len);
  out->anchor = out->tag = nullptr;
  out->anchor_len = out->tag_len = 0;
  out->start_line = line;
  out->start_column = column;
  out->end_line = out->end_column = 0;
}

// The start or end of a collection or of a single-pair mapping.
inline void zrn_public_mark(uint32_t kind, uint8_t flow, const zrn_slice &anchor, const zrn_slice &tag,
                            uint32_t line, uint32_t column, zarnel_event *out) noexcept {
  out->kind = static_cast<int32_t>(kind);
  out->style = out->explicit_ = out->implicit = 0;
  out->flow = flow;
  out->value = nullptr;
  out->value_len = 0;
  zrn_public_props(anchor, tag, out);
  out->start_line = line;
  out->start_column = column;
  out->end_line = out->end_column = 0;
}

// Every field is set one by one: zeroing the whole record first costs a slow
// string store. End positions are never reported.
inline void zrn_public_event(const zrn_event *ev, zarnel_event *out) noexcept {
  bool scalar = ev->kind == ZARNEL_EVENT_SCALAR;
  out->kind = static_cast<int32_t>(ev->kind);
  out->style = scalar ? ev->style : 0;
  out->flow = ev->flow;
  out->explicit_ =
      (ev->kind == ZARNEL_EVENT_DOCUMENT_START || ev->kind == ZARNEL_EVENT_DOCUMENT_END) && ev->style == 1;
  out->implicit = scalar ? ev->implicit : 0;
  zrn_public_span(ev->value, &out->value, &out->value_len);
  zrn_public_props(ev->anchor, ev->tag, out);
  out->start_line = ev->start_line;
  out->start_column = ev->start_column;
  out->end_line = 0;
  out->end_column = 0;
}
