// Comparing two documents node by node through the public queries, and
// comparing JSON texts by value.
#pragma once

#include <string>

#include <vozarezaz.h>

enum class tree_match {
  exact,      // kinds, texts, tag ids, tags, anchors and alias targets
  canonical,  // the same, but scalars by value and anchors by presence
};

// Empty when the two streams hold the same documents; else where they differ.
std::string tree_difference(zarnel_document *a, zarnel_document *b, tree_match how);

// The same as graphs: an alias counts as the node it refers to, so a node
// written at its alias and an alias written at the node's place compare
// equal; every place must refer to the same node in both, and anchor names
// are not compared.
std::string graph_difference(zarnel_document *a, zarnel_document *b, tree_match how);

// Empty when both texts are JSON texts one after another (JSON Lines or
// concatenated) with equal values, numbers compared by value; else why not.
// Needs RapidJSON; has_json_peer() says whether it was built with it.
std::string json_difference(const std::string &got, const std::string &want);
bool has_json_peer();
// Empty when the peer parser accepts every line of the text as one JSON text.
std::string json_peer_rejects(const std::string &json_lines);
// The same for the JSON grammar alone: numbers of any size are accepted
// (a line is taken as it stands once the peer meets one too big for it).
std::string json_peer_grammar_rejects(const std::string &json_lines);
