// The one-pass tape builder behind the fast strict tape and the word-form
// tape, written once: Out says how a record is stored (three columns or one
// word), check_numbers how numbers are read, and a cursor how the builder
// gets from one token to the next. With the vector kernels, text dense with
// tokens is read through its token index (text/json_tokens.h), so that no
// blank, string byte or escape-free stretch is looked at one by one; text
// of long strings and long gaps is read byte by byte, where the string
// scanner and the space runs jump further than the index goes. It declines whatever it does not
// handle; the record walk takes such text.
#pragma once

#include "core/limits.h"
#include "json/json_lex.h"
#include "json/json_tape.h"

// Bytes of text indexed per call of the kernel: small enough that the
// offsets and the text they point into are still in the first-level cache
// when the builder reads them.
inline constexpr size_t k_tf_chunk = 1024;

// Whether the index is worth its cost, judged by the tokens of the first
// chunk: it must hold one every ten bytes or so, and a quarter of them
// quotes. Sparser text spends its bytes in long strings and gaps, which the
// byte cursor crosses faster; text of numbers and brackets has little for
// the index to skip.
inline bool tf_index_pays(const uint32_t *tokens, size_t n, const unsigned char *p) noexcept {
  if (n < k_tf_chunk / 10) return false;
  size_t quotes = 0;
  for (size_t i = 0; i < n; ++i) quotes += p[tokens[i]] == '"';
  return quotes * 4 >= n;
}

// The token offsets of a text in increasing order, indexed a chunk at a
// time into buf[at, end) by refill; len once they are used up, or as soon
// as the index saw a byte class that the caller declines (then `declined`
// tells). With check_utf8, the chunks that hold bytes of 0x80 and above are
// checked for UTF-8 as they go by, and only they: a run of such chunks
// starts after an ASCII chunk and ends before one, so that no sequence
// crosses its ends, and with the three ASCII bytes after it (as far as a
// sequence cut short is looked at) the first fault in it is the text's.
struct tf_tokens {
  const zrn_text_kernels *kernels;
  const char *text;
  size_t len;
  size_t indexed = 0;
  uint8_t decline;  // ZRN_JSON_FLAG_* and ZRN_JSON_TOKEN_* bits that end the text
  bool check_utf8;
  zrn_json_token_state state{};
  const uint32_t *at = buf;
  const uint32_t *end = buf;
  size_t high_from = SIZE_MAX;  // the run of chunks with high bytes not checked yet
  size_t high_to = 0;
  ptrdiff_t utf8_fault = -1;  // the first byte that is no UTF-8, -1 for none so far
  uint32_t buf[k_tf_chunk + 8];

  tf_tokens(const zrn_text_kernels *k, const char *t, size_t n, uint8_t declined_flags, bool utf8) noexcept
      : kernels(k), text(t), len(n), decline(declined_flags | ZRN_JSON_FLAG_CONTROL_IN_STRING),
        check_utf8(utf8) {}
  tf_tokens(const tf_tokens &) = delete;
  tf_tokens &operator=(const tf_tokens &) = delete;

  bool declined() const noexcept { return (state.flags & decline) != 0; }
  // Tokens indexed and not yet handed out.
  size_t ready() const noexcept { return static_cast<size_t>(end - at); }

  void check_high_run() noexcept {
    if (high_from == SIZE_MAX) return;
    if (utf8_fault < 0) {
      const size_t to = len - high_to > 3 ? high_to + 3 : len;
      const ptrdiff_t fault = kernels->utf8_fault(text + high_from, to - high_from, 0);
      if (fault >= 0) utf8_fault = static_cast<ptrdiff_t>(high_from) + fault;
    }
    high_from = SIZE_MAX;
  }

  [[gnu::noinline]] void refill() noexcept {
    at = buf;
    // Chunks of blanks or of one long string hold no token: go on to the next.
    while (indexed < len && !declined()) {
      const size_t to = len - indexed < k_tf_chunk ? len : indexed + k_tf_chunk;
      // This chunk's own high bytes, then the flags of all chunks again.
      const uint8_t before = state.flags;
      state.flags = static_cast<uint8_t>(before & ~ZRN_JSON_TOKEN_HIGH);
      const size_t n = kernels->json_tokens(text, indexed, to, &state, buf);
      if (check_utf8) {
        if (state.flags & ZRN_JSON_TOKEN_HIGH) {
          if (high_from == SIZE_MAX) high_from = indexed;
          high_to = to;
        } else {
          check_high_run();
        }
      }
      state.flags |= before;
      indexed = to;
      if (n && !declined()) {
        end = buf + n;
        return;
      }
    }
    check_high_run();
    // The end stands for itself until the builder stops asking.
    buf[0] = static_cast<uint32_t>(len);
    end = buf + 1;
  }
};

// The cursor over the token index. after(i) is the next token, wherever the
// last one ended. It holds its own place in the offsets, so that the
// builder keeps it in registers: the tape's byte stores might otherwise
// alias the index and make it read the place again after every record.
struct tf_index_cursor {
  tf_tokens &tok;
  const unsigned char *p;
  size_t len;
  const uint32_t *at = tok.at;
  const uint32_t *end = tok.end;

  size_t next() noexcept {
    if (at == end) [[unlikely]] {
      tok.refill();
      at = tok.at;
      end = tok.end;
    }
    return *at++;
  }
  // The first token after the root's opening bracket at start, which must
  // be the first token of all (len when it is not).
  size_t begin(size_t start) noexcept { return next() == start ? next() : len; }
  size_t after(size_t) noexcept { return next(); }
  bool finished(size_t i) const noexcept { return i == len && !tok.declined(); }
  ptrdiff_t utf8() const noexcept { return tok.check_utf8 ? tok.utf8_fault : ZRN_TAPE_UTF8_UNCHECKED; }

  // From the opening quote at p[open], the offset of the closing one: the
  // tokens in between are the backslashes of its escapes, each checked here.
  bool string_end(size_t, size_t *close) noexcept {
    size_t i = next();
    while (i < len && p[i] == '\\') {
      const size_t stop = i + js_escape_length(p, len, i);
      if (stop == i) return false;
      // A surrogate pair's second backslash lies inside the escape.
      do i = next();
      while (i < stop);
    }
    *close = i;
    return i < len && p[i] == '"';
  }
};

// Whether n bytes of string content at p hold one of 0x80 and above.
inline bool tf_high_content(const unsigned char *p, size_t n) noexcept {
  size_t i = 0;
  for (; n - i >= 8; i += 8)
    if (swar_load(p + i) & k_swar_high) return true;
  for (; i < n; ++i)
    if (p[i] >= 0x80) return true;
  return false;
}

// The cursor over the bytes, blanks being space, tab, LF and CR; with high
// set, a string holding a byte of 0x80 or above is refused.
template <bool high>
struct tf_byte_cursor {
  const zrn_text_kernels *kernels;
  const unsigned char *p;
  size_t len;

  size_t begin(size_t start) const noexcept { return after(start + 1); }
  size_t after(size_t i) const noexcept {
    while (i < len && js_is(p[i], JS_WS)) {
      // Pretty-printed text indents each line with a run of spaces.
      if (p[i++] == '\n') i = js_skip_spaces(p, len, i);
    }
    return i;
  }
  bool finished(size_t i) const noexcept { return i == len; }
  // The caller checks UTF-8 itself.
  ptrdiff_t utf8() const noexcept { return ZRN_TAPE_UTF8_UNCHECKED; }

  // The strict scanner decides short strings by one word, and jumps through
  // long ones to each quote, backslash or control byte.
  bool string_end(size_t open, size_t *close) const noexcept {
    uint32_t escaped;
    if (!js_string(kernels, p, len, open, close, &escaped)) return false;
    return !high || !tf_high_content(p + open + 1, *close - open - 1);
  }
};

// The literal word of n bytes at p[i], followed by a terminator or the end:
// its length known here, the comparison is a load or two, not a call.
template <size_t n>
inline bool tf_literal(const unsigned char *p, size_t len, size_t i, const char *word) noexcept {
  return js_literal(p, len, i, word, n) == 1;
}

// Bytes that may continue a number run recorded unchecked.
inline bool tf_number_byte(unsigned char c) noexcept {
  return js_is(c, JS_DIGIT) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Records the container whose opening bracket is p[start] through out;
// ZRN_TAPE_BUILT with the record count in *count and what the cursor saw in
// *utf8 (as Out::checks_utf8 asks), or ZRN_TAPE_DECLINED. What stands
// before start must be whitespace.
template <class Out, bool check_numbers, class Cursor>
int tf_grammar(Cursor &cur, const unsigned char *p, size_t len, size_t start, Out out, uint64_t *count,
               ptrdiff_t *utf8) noexcept {
  uint8_t kinds[ZRN_JSON_TAPE_DEPTH_MAX + 1];
  uint32_t opens[ZRN_JSON_TAPE_DEPTH_MAX + 1];
  const bool root_object = p[start] == '{';
  int depth = 1;
  kinds[1] = root_object ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
  opens[1] = 1;
  out.put(0, ZARNEL_TAPE_HEAD, 0, 0);
  out.put(1, root_object ? ZARNEL_TAPE_OBJECT : ZARNEL_TAPE_ARRAY, 0, 0);
  uint32_t n = 2;
  // Where the loop stands: before a key, before a value, or just after an
  // opening bracket, where the closing one may come too.
  bool key = root_object;
  bool first = true;
  size_t i = cur.begin(start);
  for (;;) {
    if (i >= len) return ZRN_TAPE_DECLINED;
    const unsigned char c = p[i];
    if (key && c != '"') {
      if (!(first && c == '}')) return ZRN_TAPE_DECLINED;
    } else if (first && c == ']' && kinds[depth] == ZRN_JW_ARRAY) {
    } else {
      switch (c) {
        case '"': {
          size_t close;
          if (!cur.string_end(i, &close)) return ZRN_TAPE_DECLINED;
          if (!out.put(n++, ZARNEL_TAPE_STRING, i + 1, close - i - 1)) return ZRN_TAPE_DECLINED;
          i = cur.after(close + 1);
          if (key) {
            if (i >= len || p[i] != ':') return ZRN_TAPE_DECLINED;
            i = cur.after(i + 1);
            key = first = false;
            continue;
          }
          break;
        }
        case '[':
        case '{':
          if (depth == ZRN_JSON_TAPE_DEPTH_MAX) return ZRN_TAPE_DECLINED;
          ++depth;
          kinds[depth] = c == '{' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
          opens[depth] = n;
          out.put(n++, c == '{' ? ZARNEL_TAPE_OBJECT : ZARNEL_TAPE_ARRAY, 0, 0);
          key = c == '{';
          first = true;
          i = cur.after(i + 1);
          continue;
        case 't':
        case 'f':
        case 'n': {
          const bool spelled = c == 'f'   ? tf_literal<5>(p, len, i, "false")
                               : c == 't' ? tf_literal<4>(p, len, i, "true")
                                          : tf_literal<4>(p, len, i, "null");
          if (!spelled) return ZRN_TAPE_DECLINED;
          const size_t word = js_literal_length(c);
          out.put(n++, js_literal_tape_type(c), i, word);
          i = cur.after(i + word);
          break;
        }
        default: {
          size_t end;
          uint8_t type;
          if constexpr (check_numbers) {
            js_number_facts facts;
            if (!js_number<false>(p, len, i, &facts)) return ZRN_TAPE_DECLINED;
            end = facts.end;
            type = facts.is_float ? ZARNEL_TAPE_FLOAT : ZARNEL_TAPE_INT;
          } else {
            // A run of number bytes, which must at least begin as a number
            // does, and end where a number may.
            end = i + (c == '-');
            if (end >= len || !js_is(p[end], JS_DIGIT)) return ZRN_TAPE_DECLINED;
            for (;;) {
              end = js_skip_digits(p, len, end);
              if (end == len || !tf_number_byte(p[end])) break;
              ++end;
            }
            if (!js_terminated(p, len, end)) return ZRN_TAPE_DECLINED;
            type = ZARNEL_TAPE_NUMBER;
          }
          if (!out.put(n++, type, i, end - i)) return ZRN_TAPE_DECLINED;
          i = cur.after(end);
          break;
        }
      }
      // A value ended: a comma or closing brackets follow.
      if (i >= len) return ZRN_TAPE_DECLINED;
      if (p[i] == ',') {
        i = cur.after(i + 1);
        key = kinds[depth] == ZRN_JW_OBJECT;
        first = false;
        continue;
      }
    }
    // Closing brackets, one after another while they come.
    for (;;) {
      const unsigned char close = p[i];
      if (close != (kinds[depth] == ZRN_JW_OBJECT ? '}' : ']')) return ZRN_TAPE_DECLINED;
      const uint32_t partner = opens[depth--];
      out.link(partner, n);
      out.put(n++, ZARNEL_TAPE_END, partner, 0);
      i = cur.after(i + 1);
      if (depth == 0) {
        // Only blanks may follow.
        if (!cur.finished(i)) return ZRN_TAPE_DECLINED;
        *count = n;
        *utf8 = cur.utf8();
        return ZRN_TAPE_BUILT;
      }
      if (i >= len) return ZRN_TAPE_DECLINED;
      if (p[i] == ',') break;
    }
    i = cur.after(i + 1);
    key = kinds[depth] == ZRN_JW_OBJECT;
    first = false;
  }
}

// The builder over the cursor that suits the text, or the one `reader`
// forces. decline names the byte classes that make it decline
// (ZRN_TAPE_DECLINE_*). *utf8, when built, is the offset of the first byte
// that is no UTF-8, -1 for none, or ZRN_TAPE_UTF8_UNCHECKED.
template <class Out, bool check_numbers>
int tf_build(const zrn_text_kernels *k, const unsigned char *p, size_t len, size_t start, uint8_t decline,
             zrn_tape_reader reader, Out out, uint64_t *count, ptrdiff_t *utf8) noexcept {
  static_assert(int{ZRN_TAPE_DECLINE_HIGH} == int{ZRN_JSON_TOKEN_HIGH}, "the index declines high bytes itself");
  const auto *text = reinterpret_cast<const char *>(p);
  // Bytes 0x7F and tabs are rare enough in JSON to be looked for once; the
  // gate scan finds 0x7F with every other byte outside printable ASCII.
  if (decline & ZRN_TAPE_DECLINE_DEL) {
    if (k->gate_scan(text, len)) return ZRN_TAPE_DECLINED;
    decline &= static_cast<uint8_t>(~ZRN_TAPE_DECLINE_HIGH);  // none is left to find
  }
  if ((decline & ZRN_TAPE_DECLINE_TAB) && k->contains(text, len, '\t')) return ZRN_TAPE_DECLINED;
  tf_tokens tok(k, text, len, decline & ZRN_TAPE_DECLINE_HIGH, Out::checks_utf8);
  // Token offsets are 32-bit; the tape entry points refuse longer texts
  // first. The portable index classes its bytes a word at a time, which
  // costs more than it saves.
  if (len >= UINT32_MAX || (reader == zrn_tape_reader::suited && k == &zrn_text_kernels_scalar))
    reader = zrn_tape_reader::bytes;
  if (reader != zrn_tape_reader::bytes) {
    tok.refill();
    if (reader == zrn_tape_reader::index || (!tok.declined() && tf_index_pays(tok.at, tok.ready(), p))) {
      tf_index_cursor cur{tok, p, len};
      return tf_grammar<Out, check_numbers>(cur, p, len, start, out, count, utf8);
    }
  }
  if (decline & ZRN_TAPE_DECLINE_HIGH) {
    tf_byte_cursor<true> cur{k, p, len};
    return tf_grammar<Out, check_numbers>(cur, p, len, start, out, count, utf8);
  }
  tf_byte_cursor<false> cur{k, p, len};
  return tf_grammar<Out, check_numbers>(cur, p, len, start, out, count, utf8);
}
