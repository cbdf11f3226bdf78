/*
 * Keeps one process-wide table that gives each layer name a lasting id and each id a draw position
 * that changes with Set. Set rebuilds the positions and bumps the revision, and the lookups read
 * the same table. A position of -1 marks an id whose name is not in the current order.
 */
#include "engine/render/sorting.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"

namespace eng {

namespace {
struct Table {
  std::vector<std::string> order{"Default"};
  std::vector<int> value;                      // id -> position in order, -1 when absent
  std::unordered_map<std::string, int> ids{{"Default", 0}};  // every name ever seen keeps its id
  std::vector<std::string> idNames{"Default"};
  unsigned revision = 1;

  // "Default" already holds id 0, so value needs its one entry to stay the same length as idNames.
  Table() { value = {0}; }
  int IdFor(const std::string& n) {
    auto it = ids.find(n);
    if (it != ids.end()) return it->second;
    int id = static_cast<int>(idNames.size());
    ids.emplace(n, id);
    idNames.push_back(n);
    // A new id counts as absent until Set writes its position.
    value.push_back(-1);
    return id;
  }
};

Table& T() {
  static Table t;
  return t;
}
}  // namespace

void SortingLayers::Set(const std::vector<std::string>& names) {
  Table& t = T();
  std::vector<std::string> order;
  // {"Back"} becomes Default 0, Back 1, while {"Back", "Default"} keeps Default at 1.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) order.push_back("Default");
  for (const auto& n : names) {
    if (n.empty() || std::find(order.begin(), order.end(), n) != order.end()) {
      Log::Warning("SortingLayers::Set: skipped an empty or repeated layer name \"" + n + "\"");
      continue;
    }
    order.push_back(n);
  }
  // Dropped layers must lose their old position. After Set({"A"}) and then Set({"B"}) on a fresh
  // table, A keeps id 1 with value -1, and B gets id 2 at position 1.
  std::fill(t.value.begin(), t.value.end(), -1);
  for (size_t i = 0; i < order.size(); ++i) {
    int id = t.IdFor(order[i]);
    t.value[id] = static_cast<int>(i);
  }
  t.order = std::move(order);
  ++t.revision;
}

const std::vector<std::string>& SortingLayers::names() { return T().order; }

int SortingLayers::NameToID(std::string_view name) {
  Table& t = T();
  auto it = t.ids.find(std::string(name));
  if (it == t.ids.end() || t.value[it->second] < 0) return -1;
  return it->second;
}

std::string SortingLayers::IDToName(int id) { return IsValid(id) ? T().idNames[id] : std::string(); }

bool SortingLayers::IsValid(int id) {
  const Table& t = T();
  return id >= 0 && id < static_cast<int>(t.value.size()) && t.value[id] >= 0;
}

int SortingLayers::GetLayerValueFromID(int id) {
  const Table& t = T();
  if (IsValid(id)) return t.value[id];
  // Entry 0 is "Default", which Set puts into every order, so this is a real position.
  return t.value[0];
}

unsigned SortingLayers::revision() { return T().revision; }

void SortingLayers::ResetForTests() { Set({"Default"}); }

}  // namespace eng
