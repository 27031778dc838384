// Reading tapes back as plain records, and building them by every road, for
// the tape tests and the tape-to-document tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <vozarezaz.h>

#include "json/json_tape.h"

struct tape_record {
  uint8_t type;
  uint32_t start;
  uint32_t len;
  bool operator==(const tape_record &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const tape_record &r) {
  return out << "{" << int{r.type} << ", " << r.start << ", " << r.len << "}";
}

using tape_records = std::vector<tape_record>;

// A tape freed with its holder.
struct tape_holder {
  zarnel_tape tape{};
  tape_holder() = default;
  tape_holder(const tape_holder &) = delete;
  tape_holder &operator=(const tape_holder &) = delete;
  ~tape_holder() { zarnel_tape_free(&tape); }
};

// The records of a filled tape, its columns derived first.
tape_records records_of(zarnel_tape *tape);

// The records with every checked number type (int, float) read as the
// unchecked one, to compare with a tape that leaves numbers unchecked.
tape_records numbers_unchecked(tape_records records);

// Ways to build a tape. The builders' roads need a text whose root opens at
// its first non-whitespace byte; they give the builder's own result.
enum class tape_road {
  strict,           // zarnel_parse_json_tape
  lenient,          // zarnel_parse_json_tape_lenient
  walk,             // the record walk
  fused_columns,    // the fast strict builder
  words_checked,    // the word-form builder checking numbers and strings
  words_numbers,    // checking numbers only
  words_strings,    // checking strings only
  words_unchecked,  // checking neither
};

inline constexpr tape_road k_builder_roads[] = {tape_road::walk,          tape_road::fused_columns,
                                                tape_road::words_checked, tape_road::words_numbers,
                                                tape_road::words_strings, tape_road::words_unchecked};

const char *road_name(tape_road road);
// Whether the road records numbers unchecked.
bool road_leaves_numbers(tape_road road);

// Builds the tape of text[0, len) by the road into *tape: a status for the
// exported parses, the builder's result for the others (0 built, 1 declined,
// 2 out of memory), or -1 when the road takes no text without a container root.
// The fast builders read the text the way `reader` says.
int build_tape(tape_road road, const char *text, size_t len, zarnel_tape *tape,
               zrn_tape_reader reader = zrn_tape_reader::suited);

// The ways of reading a text that the fast builders must agree on.
inline constexpr zrn_tape_reader k_tape_readers[] = {zrn_tape_reader::index, zrn_tape_reader::bytes};

// Whether every byte is printable ASCII, tab, LF or CR.
bool plain_ascii(const std::string &text);
