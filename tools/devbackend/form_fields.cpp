// Wire-order reading of URL-encoded forms.
#include "form_fields.hpp"

namespace devbackend {

namespace {

// Splits form text at each '&' and each piece at its first '=', and decodes names and values only
// afterwards. That order keeps an escaped "%26" or "%3D" inside a value from being taken for a
// separator.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decodeFormText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, the byte '/'. An escape cut short by the end of the text,
      // such as "%4", is copied as it stands.
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

FormFields parseFormFields(std::string_view text) {
  FormFields fields;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view piece = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (piece.empty()) continue;
    // Only the first '=' splits, so "a=b=c" gives the name "a" and the value "b=c".
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos)
      fields.emplace_back(decodeFormText(piece), "");
    else
      fields.emplace_back(decodeFormText(piece.substr(0, eq)), decodeFormText(piece.substr(eq + 1)));
  }
  return fields;
}

std::optional<std::string> fieldValue(const FormFields& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  return std::nullopt;
}

}  // namespace devbackend
