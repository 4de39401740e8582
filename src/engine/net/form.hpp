// A URL-encoded form: fields in the order they were added, so the body on the
// wire is predictable ("a=1&b=2"), and repeated keys are kept.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace eng {

class Form {
 public:
  using Field = std::pair<std::string, std::string>;

  Form() = default;
  Form(std::initializer_list<Field> fields) : fields_(fields) {}

  Form& add(std::string key, std::string value) {
    fields_.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  // Integer values go out as their decimal text.
  Form& add(std::string key, long long value) { return add(std::move(key), std::to_string(value)); }
  Form& add(std::string key, int value) { return add(std::move(key), static_cast<long long>(value)); }

  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }

  // "key=value&key=value", keys and values percent-encoded (space as %20).
  std::string encode() const;

 private:
  std::vector<Field> fields_;
};

}  // namespace eng
