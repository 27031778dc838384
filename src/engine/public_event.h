// An engine event as the public record a push callback receives.
#pragma once

#include "engine/events.h"

inline void zrn_public_span(const zrn_slice &s, const char **ptr, uint64_t *len) noexcept {
  *ptr = s.len ? s.ptr : nullptr;
  *len = s.len;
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
  zrn_public_span(ev->anchor, &out->anchor, &out->anchor_len);
  zrn_public_span(ev->tag, &out->tag, &out->tag_len);
  out->start_line = ev->start_line;
  out->start_column = ev->start_column;
  out->end_line = 0;
  out->end_column = 0;
}
