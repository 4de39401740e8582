// Reading records from JSON through their field descriptions (RecordFields): the
// {"Data":[...]} wrapper the backend answers with, and whole records such as
// settings assets and the save file. One rule set for every record (component_registry.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"

class JsonHelper {
 public:
  // The wrapper the backend's array replies come in: an object with one key "Data".
  template <typename T>
  struct Wrapper {
    std::vector<T> Data;
  };

  // Records of the array under "Data"; no records when the text is not JSON, has no
  // "Data" array, or any row is not a valid record (ReadRows logs why).
  template <typename T>
  static std::vector<T> FromJson(std::string_view json) {
    return ReadRows<T>(json, "backend reply").value_or(std::vector<T>{});
  }

  // The same, telling a failed read (nullopt, one warning naming the row and the
  // field, e.g. `backend reply field "Data[2].Use": expected an integer`) from an
  // empty array. A reply is outside input, so problems are warnings, not errors.
  template <typename T>
  static std::optional<std::vector<T>> ReadRows(std::string_view json, std::string_view context) {
    const auto doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    const std::string where(context);
    if (doc.is_discarded() || !doc.is_object()) {
      eng::log::warning(where + ": not a JSON object, so no records were read");
      return std::nullopt;
    }
    if (!doc.contains("Data")) {
      eng::log::warning(where + ": has no \"Data\" key, so no records were read");
      return std::nullopt;
    }
    Wrapper<T> wrapper;
    if (!Read(doc, wrapper, where, eng::LogLevel::Warning)) return std::nullopt;
    return std::move(wrapper.Data);
  }

  // Reads a whole record through its description; false when anything was
  // malformed (each problem logged after `context` at `level`; the fields read
  // well keep their values, the others their defaults).
  template <typename T>
  static bool Read(const nlohmann::json& j, T& out, std::string context,
                   eng::LogLevel level = eng::LogLevel::Error) {
    return eng::readDescribed(j, out, std::move(context), level);
  }

  // The JSON form of a described record, members in field order.
  template <typename T>
  static nlohmann::ordered_json Write(const T& record) {
    return eng::ComponentRegistry::global().writeRecord(record);
  }
};

template <typename T>
struct eng::RecordFields<JsonHelper::Wrapper<T>> {
  static constexpr std::string_view name = "Data wrapper";
  static void describe(eng::FieldsBuilder<JsonHelper::Wrapper<T>>& fields) {
    fields.field("Data", &JsonHelper::Wrapper<T>::Data);
  }
};
