// The comment table beside the node store: lookups, changes, and the
// queries and edits of the public interface.
#include "doc/comments.h"

#include <cstring>

#include "core/limits.h"
#include "doc/build_status.h"
#include "doc/handle.h"
#include "doc/mut.h"
#include "vozarezaz.h"

namespace {

constexpr uint32_t k_first_entries = 16;

uint64_t key_of(uint32_t node, unsigned place) noexcept {
  return uint64_t{node} << 3 | place;
}

// Index of the first entry whose key is not below key.
uint32_t lower_bound(const zrn_comment_table *t, uint64_t key) noexcept {
  uint32_t lo = 0, hi = t->count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (t->entries[mid].key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool place_ok(int place) noexcept {
  return place >= 1 && place <= static_cast<int>(ZRN_COMMENT_PLACES);
}

// A text a place can hold: a line comment is one line that starts with '#';
// the other places hold lines each empty or starting with '#', the last
// break optional.
bool comment_text_ok(int place, const char *text, size_t len) noexcept {
  if (place == ZARNEL_COMMENT_LINE)
    return text[0] == '#' && !std::memchr(text, '\n', len) && !std::memchr(text, '\r', len);
  for (size_t i = 0; i < len;) {
    if (text[i] != '#' && text[i] != '\n') return false;
    const void *brk = std::memchr(text + i, '\n', len - i);
    const size_t end = brk ? static_cast<size_t>(static_cast<const char *>(brk) - text) : len;
    if (std::memchr(text + i, '\r', end - i)) return false;
    i = end + 1;
  }
  return true;
}

}  // namespace

bool dom_comments_reserve(zrn_dom *s, uint32_t count) noexcept {
  if (!s->comments) {
    auto *t = static_cast<zrn_comment_table *>(zrn_alloc(s->alloc, sizeof(zrn_comment_table)));
    if (!t) return false;
    *t = zrn_comment_table{};
    s->comments = t;
  }
  zrn_comment_table *t = s->comments;
  return count <= t->cap || zrn_grow_to(s->alloc, &t->entries, t->count, &t->cap, count, k_first_entries);
}

zrn_span dom_comment(const zrn_dom *s, uint32_t node, unsigned place) noexcept {
  const zrn_comment_table *t = s->comments;
  if (!t) return 0;
  const uint64_t key = key_of(node, place);
  const uint32_t i = lower_bound(t, key);
  return i < t->count && t->entries[i].key == key ? t->entries[i].text : 0;
}

bool dom_comment_set(zrn_dom *s, uint32_t node, unsigned place, zrn_span text) noexcept {
  if (!text && !s->comments) return true;
  if (!dom_comments_reserve(s, s->comments ? s->comments->count + 1 : 1)) return false;
  zrn_comment_table *t = s->comments;
  const uint64_t key = key_of(node, place);
  const uint32_t i = lower_bound(t, key);
  const bool found = i < t->count && t->entries[i].key == key;
  zrn_comment_entry *e = t->entries;
  if (found && text) {
    e[i].text = text;
  } else if (found) {
    std::memmove(e + i, e + i + 1, (t->count - i - 1) * sizeof *e);
    --t->count;
  } else if (text) {
    std::memmove(e + i + 1, e + i, (t->count - i) * sizeof *e);
    e[i] = zrn_comment_entry{key, text};
    ++t->count;
  }
  return true;
}

void dom_comments_carry(zrn_dom *s, uint32_t from, uint32_t to) noexcept {
  if (!s->comments) return;
  for (unsigned place = 1; place <= ZRN_COMMENT_PLACES; ++place) {
    const zrn_span text = dom_comment(s, from, place);
    if (!text || dom_comment(s, to, place)) continue;
    // Both set in place of entries that exist or are removed: neither needs room.
    if (dom_comment_set(s, to, place, text)) dom_comment_set(s, from, place, 0);
  }
}

void dom_comments_free(zrn_dom *s) noexcept {
  if (!s->comments) return;
  zrn_release(s->alloc, s->comments->entries);
  zrn_release(s->alloc, s->comments);
  s->comments = nullptr;
}

extern "C" {

ZARNEL_API const char *zarnel_node_comment(const zarnel_node *node, int place, size_t *len) {
  if (len) *len = 0;
  const zrn_dom *s = zrn_handle_store(node);
  if (!s || !place_ok(place)) return nullptr;
  const zrn_span text = dom_comment(s, node->index, static_cast<unsigned>(place));
  if (!text) return nullptr;
  if (len) *len = zrn_span_len(text);
  return zrn_dom_text(s, text);
}

ZARNEL_API int zarnel_node_set_comment(zarnel_node *node, int place, const char *text, size_t len) {
  zrn_dom *s = zrn_handle_store(node);
  if (!s || !place_ok(place) || (!text && len)) return ZARNEL_ERR_ARGUMENT;
  if (int st = zrn_check_text_length(len)) return st;
  if (int st = zrn_content_status(text, len)) return st;
  if (len && !comment_text_ok(place, text, len)) return ZARNEL_ERR_ARGUMENT;
  // Lines of a head, foot or document end with a break: one is added after the last.
  const bool add_break = len && place != ZARNEL_COMMENT_LINE && text[len - 1] != '\n';
  zrn_span span = 0, brk = 0;
  // Room for both first: the break then follows the text in the arena.
  if (len && (dom_str_room(s, len + 1) < 0 || zrn_dom_str_put(s, text, len, &span) < 0 ||
              (add_break && zrn_dom_str_put(s, "\n", 1, &brk) < 0)))
    return ZARNEL_ERR_NOMEM;
  if (add_break) span = zrn_span_make(zrn_span_offset(span), len + 1, true);
  return dom_comment_set(s, node->index, static_cast<unsigned>(place), span) ? ZARNEL_OK : ZARNEL_ERR_NOMEM;
}

}  // extern "C"
