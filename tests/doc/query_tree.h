// A document's trees as the public queries answer for them, as one text:
// two documents hold the same trees exactly when their texts are equal.
#pragma once

#include <string>

#include <vozarezaz.h>

// Every root in order: each node's kind, style and tag id, the exact bytes
// of every scalar, the children of every collection.
std::string query_tree(zarnel_document *doc);

// Collections open at once at the deepest point of the document's first root.
int query_depth(zarnel_document *doc);
