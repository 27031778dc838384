// Well-formedness of what the parsers deliver, shared by the fuzz targets:
// event streams whose starts and ends nest, with one root per document and
// keys and values alternating in every mapping, and document nodes whose
// mappings hold whole pairs. A violation traps.
#pragma once

#include <cstddef>
#include <vector>

#include "vozarezaz.h"

class event_checker {
 public:
  // The next event of the stream.
  void take(int kind) {
    if (ended_) __builtin_trap();
    switch (kind) {
      case ZARNEL_EVENT_STREAM_START:
        require(!started_);
        started_ = true;
        return;
      case ZARNEL_EVENT_STREAM_END:
        require(started_ && !in_document_);
        ended_ = true;
        return;
      case ZARNEL_EVENT_DOCUMENT_START:
        require(started_ && !in_document_);
        in_document_ = true;
        roots_ = 0;
        return;
      case ZARNEL_EVENT_DOCUMENT_END:
        require(in_document_ && open_.empty() && roots_ == 1);
        in_document_ = false;
        return;
      case ZARNEL_EVENT_SEQUENCE_END:
        close(ZARNEL_EVENT_SEQUENCE_START);
        return;
      case ZARNEL_EVENT_MAPPING_END:
        close(ZARNEL_EVENT_MAPPING_START);
        return;
      case ZARNEL_EVENT_SEQUENCE_START:
      case ZARNEL_EVENT_MAPPING_START:
        node();
        open_.push_back(collection{kind, 0});
        return;
      case ZARNEL_EVENT_SCALAR:
      case ZARNEL_EVENT_ALIAS:
        node();
        return;
      default:
        __builtin_trap();
    }
  }

  // After the last event: a run that succeeded delivered a whole stream;
  // one that failed or was stopped, a beginning of one.
  void finish(bool whole) const {
    if (whole) require(ended_);
  }

  // Node events so far (scalars, aliases and collection starts).
  size_t nodes() const { return nodes_; }

 private:
  struct collection {
    int start_kind;
    size_t children;
  };

  static void require(bool ok) {
    if (!ok) __builtin_trap();
  }

  void node() {
    require(in_document_);
    ++nodes_;
    if (open_.empty())
      require(++roots_ == 1);
    else
      ++open_.back().children;
  }

  void close(int start_kind) {
    require(!open_.empty() && open_.back().start_kind == start_kind);
    require(start_kind != ZARNEL_EVENT_MAPPING_START || open_.back().children % 2 == 0);
    open_.pop_back();
  }

  std::vector<collection> open_;
  size_t roots_ = 0, nodes_ = 0;
  bool started_ = false, ended_ = false, in_document_ = false;
};

// A document node's children as the queries count them: a mapping's come in
// pairs and its pair count is half of them; a sequence counts them all.
inline void check_children(const zarnel_node *node) {
  const size_t children = zarnel_node_children(node, nullptr, 0);
  bool ok = true;
  switch (zarnel_node_kind(node)) {
    case ZARNEL_NODE_MAPPING:
      ok = children % 2 == 0 && zarnel_node_map_count(node) == children / 2;
      break;
    case ZARNEL_NODE_SEQUENCE:
      ok = zarnel_node_seq_count(node) == children;
      break;
    default:
      ok = children == 0;
      break;
  }
  if (!ok) __builtin_trap();
}
