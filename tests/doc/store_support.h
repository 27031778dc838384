// Building node stores straight from the engine, and comparing two of them.
#pragma once

#include <memory>
#include <string>

#include "doc/dom.h"

struct store_deleter {
  void operator()(zrn_dom *s) const { zrn_dom_destroy(s); }
};
using store_ptr = std::unique_ptr<zrn_dom, store_deleter>;

// A builder on the heap: the tests drive its callbacks one by one.
struct builder_deleter {
  void operator()(zrn_dom_builder *b) const {
    zrn_dom_builder_abandon(b);
    delete b;
  }
};
using builder_ptr = std::unique_ptr<zrn_dom_builder, builder_deleter>;

struct store_run {
  store_ptr store;
  int result = 0;  // the engine run's result
};

// Runs the engine over text (prepared UTF-8) into a new store through the
// builder's sink, with every fast slot it offers or with events only.
store_run run_builder(const std::string &text, bool fast, bool compat11 = false);

// Empty when both stores hold the same nodes (kinds, styles, flags, tag ids,
// links, counts, alias targets, texts and whether each is referenced in the
// source or copied) and roots; else the first difference.
std::string store_difference(const zrn_dom &a, const zrn_dom &b);

// Folder of the YAML test suite (which may be absent).
std::string suite_root();
