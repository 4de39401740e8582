// Script names of key codes.
#include "engine/input/key_code.hpp"

#include <utility>

namespace eng {
namespace {

// Both lookups below scan this one table, so an entry added here works in each direction. Letters
// and digits have no entry because their code is the character's own value.
constexpr std::pair<KeyCode, std::string_view> kNamed[] = {
    {KeyCode::Space, "space"},
    {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"},
    {KeyCode::Tab, "tab"},
    {KeyCode::Backspace, "backspace"},
    {KeyCode::Delete, "delete"},
    {KeyCode::Minus, "minus"},
    {KeyCode::Equals, "equals"},
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftControl, "left ctrl"},
    {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftAlt, "left alt"},
    {KeyCode::RightAlt, "right alt"},
    {KeyCode::PointerPrimary, "pointer0"},
    {KeyCode::PointerSecondary, "pointer1"},
    {KeyCode::PointerMiddle, "pointer2"},
    {KeyCode::None, "none"},
};

}  // namespace

// Matching is exact and case-sensitive: "a" gives code 97, while "A" and an empty name give
// nullopt. "none" is a successful match that returns KeyCode::None, so callers must tell it apart
// from nullopt.
std::optional<KeyCode> keyCodeFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<KeyCode>(c);
  }
  for (const auto& [code, text] : kNamed)
    if (text == name) return code;
  return std::nullopt;
}

std::string keyCodeName(KeyCode code) {
  const int c = static_cast<int>(code);
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, static_cast<char>(c));
  for (const auto& [k, text] : kNamed)
    if (k == code) return std::string(text);
  // A code without a name becomes its decimal number, which keyCodeFromName does not reverse:
  // "300" gives nullopt, and "5" gives the digit key, code 53.
  return std::to_string(c);
}

}  // namespace eng
