/*
 * Turns one parse event into one line of text, driven by constant tables. The event's kind selects
 * a row that gives the head and says which marks and properties may follow. A scalar then adds its
 * style sigil and escaped value, and an alias adds its name. Everything is appended to the
 * caller's string, so no state is kept between events.
 */
#include "event_text.h"

#include <array>
#include <cstdint>

namespace {

// A null mark means the kind ignores that flag.
struct kind_format {
  const char *head;
  const char *explicit_mark;  // appended when explicit_ is set (document markers)
  const char *flow_mark;      // appended when flow is set (flow collections)
  bool properties;            // may carry an anchor and a tag
};

// Indexed by zarnel_event_kind.
constexpr kind_format k_kinds[] = {
    {nullptr, nullptr, nullptr, false}, {"+STR", nullptr, nullptr, false}, {"-STR", nullptr, nullptr, false},
    {"+DOC", " ---", nullptr, false},   {"-DOC", " ...", nullptr, false},  {"+SEQ", nullptr, " []", true},
    {"-SEQ", nullptr, nullptr, false},  {"+MAP", nullptr, " {}", true},    {"-MAP", nullptr, nullptr, false},
    {"=VAL", nullptr, nullptr, true},   {"=ALI", nullptr, nullptr, false},
};
// Also the limit of the kind check in event_text_append, so a new row widens the accepted range by
// itself.
constexpr std::size_t k_kind_count = sizeof k_kinds / sizeof k_kinds[0];

// Indexed by zarnel_scalar_style; an empty node (style 0) prints as an empty
// plain scalar does.
constexpr char k_style_sigils[] = {':', ':', '\'', '"', '|', '>'};

// Four-byte escapes fill text and leave no terminator, so it must be read together with length.
struct escape {
  char text[4];
  std::uint8_t length;  // 0: the byte stands for itself
};

// Order matters: the loop gives each byte below 0x20 a hex form, then the later lines replace some
// with short ones. Thus 0x1b stays \x1b, but 0x0a becomes \n. Bytes from 0x80 up keep length 0, so
// UTF-8 text passes through unchanged.
constexpr std::array<escape, 256> make_escapes() {
  std::array<escape, 256> table{};
  constexpr char hex[] = "0123456789abcdef";
  for (unsigned b = 0; b < 0x20; ++b) table[b] = {{'\\', 'x', hex[b >> 4], hex[b & 15]}, 4};
  table[0x7f] = {{'\\', 'x', '7', 'f'}, 4};
  table['\0'] = {{'\\', '0'}, 2};
  table['\b'] = {{'\\', 'b'}, 2};
  table['\t'] = {{'\\', 't'}, 2};
  table['\n'] = {{'\\', 'n'}, 2};
  table['\r'] = {{'\\', 'r'}, 2};
  table['\\'] = {{'\\', '\\'}, 2};
  return table;
}
constexpr std::array<escape, 256> k_escapes = make_escapes();

// Copies unescaped bytes in runs, not singly. For a, newline, b: at i = 1 it appends "a" and the
// escape and sets run to 2, and the append after the loop adds "b".
void append_escaped(std::string &out, const char *text, std::uint64_t length) {
  std::uint64_t run = 0;  // start of the bytes not yet copied
  for (std::uint64_t i = 0; i < length; ++i) {
    // Plain char may be signed, so without the cast a byte such as 0xc3 could give a negative
    // index.
    const escape &e = k_escapes[static_cast<unsigned char>(text[i])];
    if (e.length == 0) continue;
    out.append(text + run, i - run);
    out.append(e.text, e.length);
    run = i + 1;
  }
  out.append(text + run, length - run);
}

void append_span(std::string &out, const char *text, std::uint64_t length) {
  if (length != 0) out.append(text, length);
}

}  // namespace

void event_text_append(std::string &out, const zarnel_event &event) {
  // The sign is tested before the cast, and kind 0 is refused because its row has a null head.
  if (event.kind <= 0 || static_cast<std::size_t>(event.kind) >= k_kind_count) {
    out += "?EVENT ";
    out += std::to_string(event.kind);
    return;
  }
  const kind_format &format = k_kinds[event.kind];
  out += format.head;
  if (format.explicit_mark != nullptr && event.explicit_ != 0) out += format.explicit_mark;
  if (format.flow_mark != nullptr && event.flow != 0) out += format.flow_mark;
  if (format.properties) {
    if (event.anchor_len != 0) {
      out += " &";
      append_span(out, event.anchor, event.anchor_len);
    }
    if (event.tag_len != 0) {
      out += " <";
      append_span(out, event.tag, event.tag_len);
      out += '>';
    }
  }
  // The value follows the sigil directly and no closing quote is added: style 3 with a, tab, b
  // gives =VAL "a\tb.
  if (event.kind == ZARNEL_EVENT_SCALAR) {
    out += ' ';
    const bool known_style =
        event.style >= 0 && static_cast<std::size_t>(event.style) < sizeof k_style_sigils;
    out += known_style ? k_style_sigils[event.style] : '?';
    append_escaped(out, event.value, event.value_len);
  } else if (event.kind == ZARNEL_EVENT_ALIAS) {
    out += " *";
    append_span(out, event.value, event.value_len);
  }
}
