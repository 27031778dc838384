// Reading a boolean's text by the words of either schema, as queries do.
#pragma once

#include <cstddef>

// 1 for a true word, 0 for a false word (y, yes, on, true; n, no, off,
// false), letters of any case; -1 for any other text.
int zrn_num_truth(const char *text, size_t len) noexcept;
