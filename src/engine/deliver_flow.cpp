// Delivery of flow content: a collection's start and end, the events of the
// general flow parser, and the tokens the fast paths read whole, each in the
// form the sink takes: public records, engine events, runs of tokens, or
// through the engine's own delivery where events are held or settled. The
// one-line pairs and items are delivered by deliver_lines.h, events in
// general and the held ones by deliver.cpp.
#include "engine/finish.h"
#include "engine/flow.h"
#include "engine/public_event.h"

namespace {

// While nothing is held, a sink that takes public records gets them straight
// away, sparing it the conversion of its generic callback.
bool public_now(const zrn_engine *e) noexcept {
  return e->cfg.to_public && e->hold.depth == 0;
}

// The value of a string with escapes, undone in the pool.
[[gnu::noinline]] int unescaped_value(zrn_engine *e, const zrn_flow_token &t, zrn_slice *value) noexcept {
  const uint32_t start = t.start + 1, end = t.end - 1;
  // No escape makes a text longer than its body.
  zrn_textbuf out = zrn_textbuf_sized(e->pool, end - start);
  uint64_t bad = 0;
  unsigned err = finish_double_body(e->cur.text, start, end, 0, &out, &bad);
  if (err == ZRN_ERR_ESCAPE) return e_fail(e, ZRN_ERR_ESCAPE, bad);
  if (err) return e_fail(e, ZRN_ERR_NOMEM, t.start);
  *value = zrn_slice{out.data ? out.data : e->cur.text + start, static_cast<uint32_t>(out.len)};
  return ZRN_OK;
}

// Each token with its form and value (in the text unless in_source is 0),
// made into the sink's record by put, which answers non-zero to stop; with
// Escapes false no token holds any.
template <bool Escapes, class Put>
int each_token(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count, Put put) noexcept {
  // The sink's calls cannot move the text; read once, it stays in a register.
  const char *const text = e->cur.text;
  for (uint32_t i = 0; i < count; ++i) {
    const zrn_flow_token &t = tokens[i];
    const zrn_flow_form &f = zrn_flow_forms.forms[t.type];
    zrn_slice value{};
    uint8_t in_source = 0;
    if (f.kind == ZARNEL_EVENT_SCALAR) {
      value = zrn_slice{text + t.start + f.value_skip, t.end - t.start - f.value_trim};
      in_source = 1;
      if (Escapes && t.escaped) [[unlikely]] {
        if (unescaped_value(e, t, &value) < 0) return ZRN_FAIL;
        in_source = 0;
      }
    }
    if (put(t, f, value, in_source)) return ZRN_STOP;
  }
  return ZRN_OK;
}

// The leading fields of the public event of each token type.
struct public_head_table {
  zrn_public_head heads[256];
  constexpr public_head_table() : heads{} {
    for (unsigned type = 0; type < 256; ++type) {
      const zrn_flow_form &f = zrn_flow_forms.forms[type];
      heads[type] = zrn_public_head{f.kind, f.style, f.flow, 0, f.implicit};
    }
  }
};
constexpr public_head_table k_public_heads{};

// Public events, straight to the push parser's callback.
template <bool Escapes>
int to_public(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count) noexcept {
  zarnel_push_callback callback = e->sink->on_public;
  void *user = e->sink->public_user;
  zarnel_event out;
  out.anchor = out.tag = nullptr;
  out.anchor_len = out.tag_len = 0;
  out.end_line = out.end_column = 0;
  return each_token<Escapes>(e, tokens, count,
                    [&](const zrn_flow_token &t, const zrn_flow_form &, zrn_slice value, uint8_t) noexcept {
                      zrn_public_head_put(k_public_heads.heads[t.type], &out);
                      out.value = value.len ? value.ptr : nullptr;
                      out.value_len = value.len;
                      out.start_line = t.line;
                      out.start_column = t.column;
                      return callback(user, &out);
                    });
}

// The engine event of a token, its properties empty.
void token_event(const zrn_flow_token &t, const zrn_flow_form &f, zrn_slice value, uint8_t in_source,
                 zrn_event *ev) noexcept {
  ev->kind = f.kind;
  ev->style = f.style;
  ev->flow = f.flow;
  ev->implicit = f.implicit;
  ev->value = value;
  ev->in_source = in_source;
  ev->start_line = ev->end_line = t.line;
  ev->start_column = t.column;
  ev->end_column = t.column + (t.end - t.start);
}

// Engine events to a sink that settles nothing in them, as emit_now would
// hand each over, the fields no token sets written once.
template <bool Escapes>
int to_events(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count) noexcept {
  const zrn_sink *s = e->sink;
  zrn_event ev;
  ev.anchor = ev.tag = zrn_slice{nullptr, 0};
  ev.multiline = ev.tag_id = 0;
  ev.anchor_id = 0;
  return each_token<Escapes>(
      e, tokens, count,
      [&](const zrn_flow_token &t, const zrn_flow_form &f, zrn_slice value, uint8_t in_source) noexcept {
        token_event(t, f, value, in_source, &ev);
        return s->on_event(s->user, &ev);
      });
}

// Through the engine's delivery, which holds events or settles their tags.
int through_engine(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count) noexcept {
  return each_token<true>(
      e, tokens, count,
      [&](const zrn_flow_token &t, const zrn_flow_form &f, zrn_slice value, uint8_t in_source) noexcept {
        zrn_event ev;
        e_event_clear(&ev, f.kind);
        token_event(t, f, value, in_source, &ev);
        return emit_now(e, &ev) < 0;
      });
}

// Runs of tokens without escapes at once, to a sink that makes its own
// records of them, and each string with escapes between them as an event.
int runs_between_escapes(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count) noexcept {
  const zrn_sink *s = e->sink;
  uint32_t run = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!tokens[i].escaped) continue;
    if (i > run && s->on_flow_tokens(s->user, e->cur.text, tokens + run, i - run)) return ZRN_STOP;
    if (int r = to_events<true>(e, tokens + i, 1)) return r;
    run = i + 1;
  }
  return count > run && s->on_flow_tokens(s->user, e->cur.text, tokens + run, count - run) ? ZRN_STOP : ZRN_OK;
}

}  // namespace

int e_flow_event(zrn_engine *e, zrn_event *ev) noexcept {
  if (!public_now(e)) return emit_now(e, ev) < 0 ? ZRN_STOP : ZRN_OK;
  zarnel_event out;
  zrn_public_event(ev, &out);
  return e->sink->on_public(e->sink->public_user, &out) ? ZRN_STOP : ZRN_OK;
}

int e_flow_mark(zrn_engine *e, uint32_t kind, uint64_t start, uint64_t end, uint8_t flow, zrn_slice anchor,
                zrn_slice tag, uint32_t anchor_id) noexcept {
  if (public_now(e)) {
    zarnel_event out;
    zrn_public_mark(kind, flow, anchor, tag, e->cur.line, static_cast<uint32_t>(start - e->cur.line_start_offset + 1),
                    &out);
    return e->sink->on_public(e->sink->public_user, &out) ? ZRN_STOP : ZRN_OK;
  }
  zrn_event ev;
  e_event_here(e, &ev, kind, start, end);
  ev.flow = flow;
  ev.anchor = anchor;
  ev.tag = tag;
  ev.anchor_id = anchor_id;
  return emit_now(e, &ev) < 0 ? ZRN_STOP : ZRN_OK;
}

bool e_flow_takes_runs(const zrn_engine *e) noexcept {
  return e->sink && e->sink->on_flow_tokens && !e->cfg.to_public && !e->cfg.tag_ids && !e->sink->on_scalar &&
         e->hold.depth == 0;
}

namespace {

// A whole run of tokens to a sink that makes its own records of them.
int whole_run(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count) noexcept {
  const zrn_sink *s = e->sink;
  return s->on_flow_tokens(s->user, e->cur.text, tokens, count) ? ZRN_STOP : ZRN_OK;
}

}  // namespace

zrn_flow_plain_fn e_flow_plain_delivery(const zrn_engine_config *cfg, const zrn_sink *sink) noexcept {
  if (!sink) return nullptr;
  if (cfg->to_public) return to_public<false>;
  if (cfg->tag_ids || sink->on_scalar) return nullptr;
  return sink->on_flow_tokens ? whole_run : to_events<false>;
}

int e_flow_tokens(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count, bool escapes) noexcept {
  const zrn_sink *s = e->sink;
  if (!s || e->hold.depth > 0) return through_engine(e, tokens, count);
  if (e->cfg.to_public) return escapes ? to_public<true>(e, tokens, count) : to_public<false>(e, tokens, count);
  if (e->cfg.tag_ids || s->on_scalar) return through_engine(e, tokens, count);
  if (s->on_flow_tokens) {
    if (escapes) return runs_between_escapes(e, tokens, count);
    return s->on_flow_tokens(s->user, e->cur.text, tokens, count) ? ZRN_STOP : ZRN_OK;
  }
  return escapes ? to_events<true>(e, tokens, count) : to_events<false>(e, tokens, count);
}
