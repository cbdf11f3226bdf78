// The ordered table of sorting layers. Renderers draw layer by layer in table order; a layer keeps
// its id for the whole process even when the table is replaced, so renderers may hold ids.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct SortingLayers {
  // Replaces the table, back (first) to front (last). "Default" is added first when missing;
  // repeated and empty names are dropped with a warning.
  static void Set(const std::vector<std::string>& names);
  static const std::vector<std::string>& names();
  // Id of a layer in the table, or -1. The id of "Default" is 0.
  static int NameToID(std::string_view name);
  // Name of an id in the table, or "" when it is not there.
  static std::string IDToName(int id);
  // Draw position of an id (0 = drawn first); an id not in the table draws with "Default".
  static int GetLayerValueFromID(int id);
  static bool IsValid(int id);
  // Bumped on every Set: cached sort keys compare it.
  static unsigned revision();
  static void ResetForTests();
};

}  // namespace eng
