// A small JSON reader and a document-to-JSON conversion, for comparing
// parsed trees with the test suite's expected JSON.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <vozarezaz.h>

struct json_member;

struct json_value {
  enum kind_t { null_v, bool_v, number_v, string_v, array_v, object_v } kind = null_v;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<json_value> items;
  std::vector<json_member> members;
};

struct json_member {
  json_member(std::string key, json_value v) : first(std::move(key)), second(std::move(v)) {}
  std::string first;
  json_value second;
};

// Reads every JSON value of text, one after another (a multi-document stream
// has one each); false on any syntax it does not accept.
bool json_read_stream(const std::string &text, std::vector<json_value> *out);

bool json_equal(const json_value &a, const json_value &b);
std::string json_describe(const json_value &v);

// The JSON form of a node through the public queries: scalars by their tag
// id, aliases by their target. False when the node has no JSON form.
bool node_to_json(const zarnel_node *node, json_value *out);
