// Every kernel table this build has, for tests that run against each.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/kernels.h"

struct NamedTable {
  const char *name;
  const zrn_text_kernels *table;
};

// The portable table, and the active one when the processor chose another.
inline std::vector<NamedTable> kernel_tables() {
  std::vector<NamedTable> tables{{"portable", &zrn_text_kernels_scalar}};
  if (zrn_text_active() != &zrn_text_kernels_scalar) tables.push_back({"active", zrn_text_active()});
  return tables;
}

inline void PrintTo(const NamedTable &t, std::ostream *os) {
  *os << t.name;
}

inline std::string table_name(const testing::TestParamInfo<NamedTable> &info) {
  return info.param.name;
}
