// Name tables for enums: value -> identifier for names and logs, exact and case-insensitive parses
// back. An enum declares its table once, next to its definition:
//
//   namespace game { enum class Sound { Click, Boom }; }
//   namespace game { ENG_ENUM_NAMES(Sound, {Sound::Click, "Click"}, {Sound::Boom, "Boom"}) }
//
// The macro defines an inline function `EngEnumNames(E)` in the namespace where it is written; the
// eng functions below find it by argument-dependent lookup, so it must be written at namespace scope
// in the enum's own namespace (the global one included; for an enum nested in a class, the class's
// namespace). Lookups are O(log n) and the tables are built once, on first use (thread-safe).
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

namespace enum_detail {
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline std::string LowerCopy(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Lower(c);
  return r;
}
}  // namespace enum_detail

template <class E>
class EnumTable {
 public:
  static_assert(std::is_enum_v<E>);
  using U = std::underlying_type_t<E>;
  struct Entry {
    E value;
    std::string_view name;
  };

  EnumTable(std::initializer_list<Entry> entries) : entries_(entries) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      values_.push_back(entries_[i].value);
      byValue_.push_back(i);
      byName_.push_back(i);
      lowered_.push_back({enum_detail::LowerCopy(entries_[i].name), i});
    }
    // Stable sorts, so with duplicates the first declared entry wins every lookup.
    std::stable_sort(byValue_.begin(), byValue_.end(), [&](size_t a, size_t b) {
      return static_cast<U>(entries_[a].value) < static_cast<U>(entries_[b].value);
    });
    std::stable_sort(byName_.begin(), byName_.end(),
                     [&](size_t a, size_t b) { return entries_[a].name < entries_[b].name; });
    std::stable_sort(lowered_.begin(), lowered_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  std::optional<std::string_view> Name(E v) const {
    auto it = std::lower_bound(byValue_.begin(), byValue_.end(), static_cast<U>(v),
                               [&](size_t i, U x) { return static_cast<U>(entries_[i].value) < x; });
    if (it == byValue_.end() || entries_[*it].value != v) return std::nullopt;
    return entries_[*it].name;
  }
  std::optional<E> Parse(std::string_view name) const {
    auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                               [&](size_t i, std::string_view x) { return entries_[i].name < x; });
    if (it == byName_.end() || entries_[*it].name != name) return std::nullopt;
    return entries_[*it].value;
  }
  std::optional<E> ParseIgnoreCase(std::string_view name) const {
    std::string key = enum_detail::LowerCopy(name);
    auto it = std::lower_bound(lowered_.begin(), lowered_.end(), key,
                               [](const auto& e, const std::string& x) { return e.first < x; });
    if (it == lowered_.end() || it->first != key) return std::nullopt;
    return entries_[it->second].value;
  }
  // Declaration order.
  const std::vector<E>& values() const { return values_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::vector<E> values_;
  std::vector<size_t> byValue_;
  std::vector<size_t> byName_;
  std::vector<std::pair<std::string, size_t>> lowered_;
};

// True when E has a table declared with ENG_ENUM_NAMES.
template <class E>
concept HasEnumNames = std::is_enum_v<E> && requires(E e) {
  { EngEnumNames(e) } -> std::same_as<const EnumTable<E>&>;
};

template <HasEnumNames E>
const EnumTable<E>& EnumTableOf() {
  return EngEnumNames(E{});
}

// The identifier of v; a value missing from the table gives its number ("42").
template <HasEnumNames E>
std::string EnumName(E v) {
  if (auto n = EnumTableOf<E>().Name(v)) return std::string(*n);
  using U = std::underlying_type_t<E>;
  if constexpr (sizeof(U) < sizeof(int)) return std::to_string(static_cast<int>(v));
  else return std::to_string(static_cast<U>(v));
}

// No allocation: the identifier, or nothing for a value missing from the table.
template <HasEnumNames E>
std::optional<std::string_view> EnumTryName(E v) {
  return EnumTableOf<E>().Name(v);
}

// Exact, case-sensitive parse of an identifier.
template <HasEnumNames E>
std::optional<E> EnumParse(std::string_view text) {
  return EnumTableOf<E>().Parse(text);
}

// ASCII case-insensitive parse; `fallback` when no identifier matches.
template <HasEnumNames E>
E EnumParseIgnoreCase(std::string_view text, E fallback) {
  return EnumTableOf<E>().ParseIgnoreCase(text).value_or(fallback);
}

template <HasEnumNames E>
const std::vector<E>& EnumValues() {
  return EnumTableOf<E>().values();
}

template <HasEnumNames E>
int EnumCount() {
  return static_cast<int>(EnumTableOf<E>().values().size());
}

}  // namespace eng

// Declares the name table of enum E; see the top of this file for where to write it.
#define ENG_ENUM_NAMES(E, ...)                                     \
  [[maybe_unused]] inline const ::eng::EnumTable<E>& EngEnumNames(E) { \
    static const ::eng::EnumTable<E> table{__VA_ARGS__};           \
    return table;                                                  \
  }
