// Reading plain records from JSON: the {"Data":[...]} wrapper the backend answers
// with, and a tolerant field reader (missing or ill-typed keys keep the default).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/enum_names.hpp"

class JsonHelper {
  template <typename V>
  struct IsOptional : std::false_type {};
  template <typename V>
  struct IsOptional<std::optional<V>> : std::true_type {};

 public:
  // The wrapper the backend's array replies come in: an object with one key "Data".
  template <typename T>
  struct Wrapper {
    std::vector<T> Data;
  };

  // Records of the array under "Data". A text that is not JSON, has no "Data" array,
  // or whose elements are not objects yields fewer (or no) records; never throws.
  // T provides `void from_json(const nlohmann::json&, T&)` found by lookup.
  template <typename T>
  static std::vector<T> FromJson(std::string_view json) {
    Wrapper<T> wrapper;
    auto doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return {};
    auto it = doc.find("Data");
    if (it == doc.end() || !it->is_array()) return {};
    for (const auto& element : *it) {
      if (!element.is_object()) continue;
      T record{};
      try {
        from_json(element, record);
      } catch (const nlohmann::json::exception&) {
        continue;
      }
      wrapper.Data.push_back(std::move(record));
    }
    return wrapper.Data;
  }

  // Assigns j[key] to out when present and of a fitting type; returns whether it did.
  // Enumerations accept their number or, for named ones, their exact name.
  template <typename V>
  static bool Read(const nlohmann::json& j, std::string_view key, V& out) {
    if (!j.is_object()) return false;
    auto it = j.find(key);
    if (it == j.end()) return false;
    return ReadValue(*it, out);
  }

  template <typename V>
  static bool ReadValue(const nlohmann::json& v, V& out) {
    if constexpr (IsOptional<V>::value) {
      // null: absent; otherwise read into a fresh value.
      if (v.is_null()) {
        out.reset();
        return true;
      }
      typename V::value_type value{};
      if (!ReadValue(v, value)) return false;
      out = std::move(value);
      return true;
    } else if constexpr (std::is_same_v<V, bool>) {
      if (v.is_boolean())
        out = v.get<bool>();
      else if (v.is_number_integer())
        out = v.get<long long>() != 0;
      else
        return false;
      return true;
    } else if constexpr (std::is_enum_v<V>) {
      using U = std::underlying_type_t<V>;
      if (v.is_number_integer()) {
        out = static_cast<V>(v.get<U>());
        return true;
      }
      if constexpr (eng::NamedEnum<V>) {
        if (v.is_string()) {
          if (auto parsed = eng::parseEnum<V>(v.get_ref<const std::string&>())) {
            out = *parsed;
            return true;
          }
        }
      }
      return false;
    } else if constexpr (std::is_integral_v<V>) {
      if (!v.is_number()) return false;
      if (v.is_number_float()) {
        // Out-of-range (or NaN) numbers would be undefined to convert: keep the default.
        const double d = v.get<double>();
        if (!(d >= static_cast<double>(std::numeric_limits<V>::min()) &&
              d <= static_cast<double>(std::numeric_limits<V>::max())))
          return false;
        out = static_cast<V>(d);
        return true;
      }
      if (v.is_number_unsigned()
              ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<V>::max())
              : !std::in_range<V>(v.get<std::int64_t>()))
        return false;
      out = v.get<V>();
      return true;
    } else if constexpr (std::is_floating_point_v<V>) {
      if (!v.is_number()) return false;
      const double d = v.get<double>();
      if (!(d >= -static_cast<double>(std::numeric_limits<V>::max()) &&
            d <= static_cast<double>(std::numeric_limits<V>::max())))
        return false;
      out = static_cast<V>(d);
      return true;
    } else if constexpr (std::is_same_v<V, std::string>) {
      if (!v.is_string()) return false;
      out = v.get<std::string>();
      return true;
    } else if constexpr (requires(V & x) { x.push_back(std::declval<typename V::value_type>()); }) {
      if (!v.is_array()) return false;
      V result;
      for (const auto& element : v) {
        typename V::value_type item{};
        if (ReadValue(element, item)) result.push_back(std::move(item));
      }
      out = std::move(result);
      return true;
    } else {
      // A nested record with its own from_json.
      if (!v.is_object()) return false;
      try {
        from_json(v, out);
      } catch (const nlohmann::json::exception&) {
        return false;
      }
      return true;
    }
  }
};
