/*
 * Defines the option table entries and the functions that carry them out. Each entry's apply
 * writes into the shared tool_settings and returns false for a bad value; entries for flags ignore
 * the value. Numbers go through read_number, and simple switches are instances of small templates,
 * so that a plain function pointer is enough for each. Where two options touch the same setting,
 * the one applied later wins. The header must stay included: its extern declarations give these
 * const objects external linkage.
 */
#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A whole decimal number from low to high, nothing before or after it.
bool read_number(const char *text, unsigned long long low, unsigned long long high, unsigned long long &out) {
  // strtoull would skip leading blanks and accept a sign, turning -1 into a huge value; asking for
  // a digit first rules these out, along with null and empty text.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  // strtoull sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char *end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // The end must be the terminating zero, so 12x is refused. out is written after all checks,
  // leaving it unchanged on failure.
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

// The lower limit is 1, so 0 is refused. The cast keeps the value as long as high is at most
// INT32_MAX, which the callers here observe.
bool read_int32(const char *text, unsigned long long high, int32_t &out) {
  unsigned long long value = 0;
  if (!read_number(text, 1, high, value)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

struct schema_name {
  const char *name;
  uint32_t schema;
};

const schema_name k_schema_names[] = {
    {"1.2", ZARNEL_SCHEMA_CORE12},
    {"1.1", ZARNEL_SCHEMA_COMPAT11},
    {"auto", ZARNEL_SCHEMA_AUTO},
};

// Changes the given bits alone; flags set by other options stay as they are.
void set_bits(uint32_t &flags, uint32_t bits, bool on) {
  flags = on ? flags | bits : flags & ~bits;
}

// The appliers of the options that only switch bits or fields.
template <uint32_t Bits, bool On>
bool parse_flag(tool_settings &s, const char *) {
  set_bits(s.parse.flags, Bits, On);
  return true;
}

// The bit is a template argument because apply has no room for extra data: each option gets a
// function of its own.
template <uint32_t Bits>
bool emit_flag(tool_settings &s, const char *) {
  set_bits(s.emit.flags, Bits, true);
  return true;
}

// The same idea with a pointer to member, for switches that are whole fields of the emit options
// rather than bits.
template <uint32_t zarnel_emit_options::*Field>
bool emit_field(tool_settings &s, const char *) {
  s.emit.*Field = 1;
  return true;
}

template <get_format Format>
bool get_output(tool_settings &s, const char *) {
  s.format = Format;
  return true;
}

}  // namespace

const tool_option k_option_schema = {
    "--schema", "1.1|1.2|auto",
    "plain scalars read as YAML 1.1 (yes, 0777), the 1.2 core schema, or as %YAML says (default: auto)",
    "1.1, 1.2 or auto", [](tool_settings &s, const char *value) {
      for (const schema_name &entry : k_schema_names) {
        // A null value matches no entry, so the loop runs out and the option reports a bad value
        // instead of passing null to strcmp.
        if (value == nullptr || std::strcmp(value, entry.name) != 0) continue;
        s.parse.schema = entry.schema;
        return true;
      }
      return false;
    }};

const tool_option k_option_merge = {"--merge", nullptr, "apply merge keys (<<: *base) to their mappings",
                                    nullptr, parse_flag<ZARNEL_PARSE_MERGE_KEYS, true>};
// Clears the bit that --merge sets, so of the two the one applied last decides.
const tool_option k_option_no_merge = {"--no-merge", nullptr, "keep merge keys (<<) as ordinary keys",
                                       nullptr, parse_flag<ZARNEL_PARSE_MERGE_KEYS, false>};
// Works by switching off the unique-keys check, hence the false.
const tool_option k_option_allow_duplicate_keys = {
    "--allow-duplicate-keys", nullptr, "accept a key repeated in one mapping (by default an error)", nullptr,
    parse_flag<ZARNEL_PARSE_UNIQUE_KEYS, false>};
const tool_option k_option_sort_keys = {"--sort-keys", nullptr,
                                        "write mappings in the order of their keys' texts", nullptr,
                                        emit_flag<ZARNEL_EMIT_SORT_KEYS>};
const tool_option k_option_canonical = {"--canonical", nullptr,
                                        "flow style throughout, normalized scalars, anchors a0, a1, ...",
                                        nullptr, emit_field<&zarnel_emit_options::canonical>};
const tool_option k_option_explicit_start = {"--explicit-start", nullptr, "put --- before every document",
                                             nullptr, emit_field<&zarnel_emit_options::explicit_start>};
const tool_option k_option_block = {"--block", nullptr, "write every non-empty collection in block style",
                                    nullptr, emit_flag<ZARNEL_EMIT_BLOCK>};

// A width given by the user is meant for the long scalars too, not only for
// flow collections.
const tool_option k_option_width = {
    "--width", "N", "wrap flow collections, and long plain and folded scalars too, at N columns",
    "a positive whole number", [](tool_settings &s, const char *value) {
      // Reads straight into the settings; a refused width leaves both the old width and the flags
      // alone, as the return comes before set_bits.
      if (!read_int32(value, INT32_MAX, s.emit.width)) return false;
      set_bits(s.emit.flags, ZARNEL_EMIT_WRAP_SCALARS, true);
      return true;
    }};

// --compact and --indent choose one layout: the last one given wins.
const tool_option k_option_compact = {"--compact", nullptr, "leave out the blanks", nullptr,
                                      [](tool_settings &s, const char *) {
                                        s.compact = true;
                                        // Undoes an earlier indent: --indent 4 then --compact ends
                                        // with indent 0 and compact true, while the reverse order
                                        // ends with indent 4 and compact false.
                                        s.emit.json_indent = 0;
                                        return true;
                                      }};

const tool_option k_option_indent = {"--indent", "N", "one member per line, indented by N blanks (1 to 16)",
                                     "a whole number from 1 to 16", [](tool_settings &s, const char *value) {
                                       // compact is reset after the number is accepted, so a bad
                                       // value such as 0 or 17 changes nothing.
                                       if (!read_int32(value, 16, s.emit.json_indent)) return false;
                                       s.compact = false;
                                       return true;
                                     }};

const tool_option k_option_alias_budget = {
    "--alias-budget", "BYTES",
    "cap the bytes aliases add to the output (0: no cap; default: 64 MiB or 100 x the input)",
    "a whole number of bytes", [](tool_settings &s, const char *value) {
      unsigned long long budget = 0;
      if (!read_number(value, 0, ULLONG_MAX, budget)) return false;
      // A typed 0 is replaced by the library's own constant for no cap; other values are passed on
      // as they are.
      s.emit.alias_budget = budget == 0 ? ZARNEL_ALIAS_BUDGET_NONE : budget;
      return true;
    }};

const tool_option k_option_json = {"--json", nullptr, "write the node as JSON", nullptr,
                                   get_output<get_format::json>};
const tool_option k_option_raw = {"--raw", nullptr, "write a scalar's text alone (a collection is an error)",
                                  nullptr, get_output<get_format::raw>};

// Has the same name and effect as k_option_json with a different help text, for commands whose
// output is otherwise YAML. A command's list should hold just one of the two.
const tool_option k_option_json_output = {"--json", nullptr, "write JSON, one JSON text per line, instead of YAML",
                                          nullptr, get_output<get_format::json>};
// Sets the same bit as k_option_sort_keys; the separate entry exists for its help, since CBOR
// orders by encoded bytes and not by the keys' texts.
const tool_option k_option_cbor_sort_keys = {"--sort-keys", nullptr,
                                             "write map pairs in the bytewise order of their keys' encodings",
                                             nullptr, emit_flag<ZARNEL_EMIT_SORT_KEYS>};
