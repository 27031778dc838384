// The iterating parser's state, shared by its public functions and its step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

struct zarnel_iterparse {
  const char *data;  // the prepared text: the caller's bytes, or a copy
  uint64_t len;
  char *prepared;           // that copy, owned; null when the caller's bytes are used
  uint64_t consumed;        // offset where the next document's step starts (a line start)
  uint32_t consumed_lines;  // line breaks before consumed
  uint64_t min_window;      // the smallest first window of a step
  uint64_t last_document;   // bytes the previous step consumed, a guess for the next window
  zrn_engine *engine;       // reused by the steps while it stays small
  uint8_t done;
  uint8_t started;
  uint8_t end_pending;
  uint8_t stopped;  // the current run stopped after its DOCUMENT_END
  int status;
  uint32_t error_line;
  uint32_t error_column;
  uint8_t failed;  // the events could not grow: the run was stopped for memory
  // The public events of the document a step ran over, made as the engine
  // delivers them: texts stay where the engine left them, in the text or in
  // its pool, which outlive the events until the next step. A STREAM_START
  // goes first while none was handed out.
  zarnel_event *events;
  size_t count;
  size_t events_cap;
  size_t lead;  // 1 when events[0] is that STREAM_START
  zarnel_event single;
  zarnel_event pair[2];
  zarnel_event stream_end;  // as the last run delivered it, at the end of the text
};

// Results of one step.
enum : int {
  ZRN_ITER_DOCUMENT = 0,  // one document recorded, consumed moved past it
  ZRN_ITER_END = 1,       // the rest of the text was parsed to its end
  ZRN_ITER_FAILED = 2,    // a failure; status and position are set
};

// Records the next document from consumed.
int zrn_iter_step(zarnel_iterparse *it) noexcept;
