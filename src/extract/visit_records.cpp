// The visitor over value records: a text read by the value walk, its
// records replayed as callbacks.
#include <cstdlib>
#include <cstring>

#include "extract/drain_input.h"
#include "extract/visit.h"

namespace {

// Containers whose kind the replay keeps; deeper ones pop nothing.
constexpr size_t k_stack_depth = 1024;

// A callback's answer; a null slot goes on.
int replay(const zrn_values &v, const zarnel_visitor *vis, void *user) noexcept {
  // One END record closes both kinds of container, so the kind is kept here from the start record.
  // Only entries below depth are read, so the array needs no initial values.
  bool is_map[k_stack_depth];
  size_t depth = 0;  // may pass k_stack_depth: those levels are not kept
  for (uint64_t i = 0; i < v.count; ++i) {
    const zarnel_value &r = v.records[i];
    const char *text = v.strings + r.str_off;
    int stop = 0;
    switch (r.kind) {
      case ZARNEL_VALUE_DOCUMENT:
        stop = zrn_visit_call(vis->on_document, user);
        break;
      case ZARNEL_VALUE_NULL:
        stop = zrn_visit_call(vis->on_null, user);
        break;
      case ZARNEL_VALUE_BOOL:
        stop = zrn_visit_call(vis->on_bool, user, static_cast<int>(r.flag));
        break;
      case ZARNEL_VALUE_INT:
        stop = zrn_visit_call(vis->on_int, user, r.number);
        break;
      case ZARNEL_VALUE_FLOAT: {
        double d;
        // The record holds the bits of the double in an integer field, so they are copied and not
        // converted.
        std::memcpy(&d, &r.number, sizeof d);
        stop = zrn_visit_call(vis->on_float, user, d);
        break;
      }
      case ZARNEL_VALUE_STRING:
      case ZARNEL_VALUE_TIMESTAMP: {
        // At depth 1 this reads is_map[0]. At depth 1025 the index would be 1024, one past the
        // array, so the test fails and a key there goes to on_string.
        const bool in_map = depth > 0 && depth <= k_stack_depth && is_map[depth - 1];
        const size_t len = r.str_len;
        // on_key is tested here because a null slot must send the key to on_string, where
        // zrn_visit_call would drop it.
        stop = in_map && r.is_key && vis->on_key ? vis->on_key(user, text, len)
                                                 : zrn_visit_call(vis->on_string, user, text, len);
        break;
      }
      case ZARNEL_VALUE_SEQ_START:
      case ZARNEL_VALUE_MAP_START: {
        const bool map = r.kind == ZARNEL_VALUE_MAP_START;
        if (depth < k_stack_depth) is_map[depth] = map;
        // Levels that are not kept are still counted, so that later END records match the right
        // start.
        ++depth;
        stop = map ? zrn_visit_call(vis->on_map_start, user) : zrn_visit_call(vis->on_seq_start, user);
        break;
      }
      case ZARNEL_VALUE_END:
        // An END with nothing open is passed over; decrementing would wrap the unsigned depth.
        if (depth == 0) break;
        --depth;
        // After the decrement, depth is the index of the level being closed. Closing level 1025
        // leaves 1024, which has no kept kind and calls nothing.
        if (depth < k_stack_depth)
          stop =
              is_map[depth] ? zrn_visit_call(vis->on_map_end, user) : zrn_visit_call(vis->on_seq_end, user);
        break;
      case ZARNEL_VALUE_ALIAS:
        stop = zrn_visit_call(vis->on_alias, user, text, static_cast<size_t>(r.str_len));
        break;
      case ZARNEL_VALUE_ANCHOR:
        stop = zrn_visit_call(vis->on_anchor, user, text, static_cast<size_t>(r.str_len));
        break;
      default:
        break;
    }
    // Tested after each record, so no further callback runs once one has answered non-zero.
    if (stop) return ZARNEL_ERR_ABORTED;
  }
  return ZARNEL_OK;
}

}  // namespace

extern "C" ZARNEL_API int zarnel_visit(const char *data, size_t len, int schema,
                                       const zarnel_visitor *visitor, void *user) {
  if (!visitor || (!data && len)) return ZARNEL_ERR_ARGUMENT;
  zrn_values v;
  // The whole text is read before the first callback, so a text that fails gives no events.
  const int status = zrn_values_from_input(data, len, schema == ZARNEL_SCHEMA_COMPAT11, &v);
  if (status != ZARNEL_OK) return status;
  const int result = replay(v, visitor, user);
  // Text pointers given to the callbacks point into strings and end here; a callback that needs
  // the text later must copy it.
  std::free(v.records);
  std::free(v.strings);
  return result;
}
