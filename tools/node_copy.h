// A node of one document copied as the root of a new document of another, so
// that the emitter can write that node alone.
#ifndef VOZAREZAZ_TOOLS_NODE_COPY_H
#define VOZAREZAZ_TOOLS_NODE_COPY_H

#include <vozarezaz.h>

// Copies node with everything it reaches into out as the root of a new
// document. Anchors, tags and scalar styles are kept, and types that the
// source's schema gave plain scalars are kept with explicit tags; collections
// come out in block style. An alias stays an alias when its target was
// copied before it, else the target is copied in its place. On failure
// returns a zarnel_status with the reason in the last error.
int copy_node_as_root(zarnel_document *out, const zarnel_node *node);

#endif
