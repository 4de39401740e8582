// URL-encoded form fields and query strings read in wire order, so a recorded
// request shows its fields exactly as the client sent them (duplicates included).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devbackend {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=x+y&c=%2F" -> (a,1) (b,"x y") (c,"/"); a piece without "=" is a name with
// an empty value; empty pieces are skipped. A malformed escape is kept as written.
FormFields parseFormFields(std::string_view text);

// '+' is a space, "%XX" the byte XX.
std::string decodeFormText(std::string_view text);

// The value of the first field named `name`.
std::optional<std::string> fieldValue(const FormFields& fields, std::string_view name);

}  // namespace devbackend
