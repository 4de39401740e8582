// How a plain record (a settings asset, the save file, a backend reply row)
// describes its fields once, next to its declaration, without including the
// whole registry. The registry reads and writes every such record by this list.
#pragma once

#include <concepts>
#include <string_view>

namespace eng {

template <typename T>
class FieldsBuilder;  // component_registry.hpp

// Specialise once per record, in the record's header; define describe() in its .cpp:
//   template <> struct eng::RecordFields<Level> {
//     static constexpr std::string_view name = "Level";
//     static void describe(eng::FieldsBuilder<Level>& fields);  // fields.field("a", &Level::a)...
//   };
// Fields are read and written in the order describe() lists them.
template <typename T>
struct RecordFields {};

template <typename T>
concept DescribedRecord = requires(FieldsBuilder<T>& fields) {
  { RecordFields<T>::name } -> std::convertible_to<std::string_view>;
  RecordFields<T>::describe(fields);
};

}  // namespace eng

// Declares RecordFields<Type> under `Name` (at global scope, in the record's header);
// the record's .cpp defines describe():
//   ENG_DESCRIBED_RECORD(game::Level, "Level");
//   void eng::RecordFields<game::Level>::describe(eng::FieldsBuilder<game::Level>& fields) { ... }
#define ENG_DESCRIBED_RECORD(Type, Name)                    \
  template <>                                               \
  struct eng::RecordFields<Type> {                          \
    static constexpr std::string_view name = Name;          \
    static void describe(eng::FieldsBuilder<Type>& fields); \
  }
