// The comments the engine reads of a text, in order, each from its '#':
// what a document that keeps comments must hold, line for line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "engine/engine.h"

inline std::vector<std::string> engine_comments(const char *text, size_t size) {
  std::vector<std::string> out;
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
  zrn_sink sink{};
  sink.needs = ZRN_NEED_COMMENTS;
  sink.on_event = [](void *, const zrn_event *) noexcept { return 0; };
  sink.on_comment = [](void *user, zrn_slice t, uint32_t, uint32_t, uint8_t) noexcept {
    static_cast<std::vector<std::string> *>(user)->emplace_back(t.ptr, t.len);
    return 0;
  };
  sink.user = &out;
  engine_run_impl(e, text, size, &sink, 1, 1);
  zrn_engine_destroy(e);
  return out;
}
