// The status of a run whose events went to a recording sink.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "stream/record.h"

struct zrn_run_outcome {
  int status;  // ZARNEL_OK, ZARNEL_ERR_PARSE or ZARNEL_ERR_NOMEM
  uint32_t line;
  uint32_t column;
};

// Maps an engine result (0, -1, -2) to a status. Memory failures of the
// recording or of the engine become ZARNEL_ERR_NOMEM and are recorded in the
// thread's error record at the position the run had reached; other failures
// are parse errors at the engine's error position.
zrn_run_outcome zrn_run_outcome_of(int result, const zrn_rec_state *rec, const zrn_engine *e) noexcept;
// The same for a sink of its own, which ran out of memory when sink_failed.
zrn_run_outcome zrn_run_outcome_sink(int result, bool sink_failed, const zrn_engine *e) noexcept;

// Records an allocation failure that happened outside a run and returns ZARNEL_ERR_NOMEM.
int zrn_stream_nomem() noexcept;

// The engine of the pull and iterating parsers: it runs over prepared texts
// and sizes the anchor table at their first anchor.
inline constexpr zrn_engine_options k_stream_engine = {
    .breaks_normalized = 1, .presize_anchors = 1, .text_checked = 1};
// Their public events carry no tag id: nothing needs settling.
inline constexpr uint8_t k_stream_needs = ZRN_NEED_START_POSITIONS | ZRN_NEED_END_POSITIONS;

// A stream reader's record of size bytes, zeroed; null with the failure recorded.
void *zrn_stream_alloc(size_t size) noexcept;
// A text a stream reader may take: present unless empty, and within the text limit.
bool zrn_stream_text_ok(const char *data, size_t len) noexcept;
