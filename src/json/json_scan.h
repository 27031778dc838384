// The exported strict JSON scanners are declared in the public header.
#pragma once

#include "vozarezaz.h"

struct zrn_text_kernels;

// zrn_json_document with the given kernel table (the benchmarks compare the
// portable table with the chosen one).
int zrn_json_document_with(const zrn_text_kernels *kernels, const char *text, size_t len,
                           size_t *err_pos) noexcept;
