// get's paths: .a.b, .a[0], ."key.with.dots" or ["key.with.dots"], and . for the root.
#ifndef VOZAREZAZ_TOOLS_NODE_PATH_H
#define VOZAREZAZ_TOOLS_NODE_PATH_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <vozarezaz.h>

struct path_step {
  bool is_index = false;
  std::size_t index = 0;  // of a sequence item
  std::string key;        // of a mapping value
};

// The steps of text; false with the reason in why when it is no path.
bool parse_node_path(std::string_view text, std::vector<path_step> &steps, std::string &why);

// The node the steps lead to from root, aliases on the way and at the end
// followed; null with the reason in why ("no key 'b'") when there is none.
zarnel_node *find_node(zarnel_node *root, const std::vector<path_step> &steps, std::string &why);

#endif
