// Numeric key codes shared by keyboard keys and pointer buttons, so that a field
// holding "the button that orbits" can name either. Letters are their ASCII
// lower-case codes; the pointer buttons are 323 (primary), 324 (secondary), 325.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Minus = 45,
  Equals = 61,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  PointerPrimary = 323,
  PointerSecondary = 324,
  PointerMiddle = 325,
};

// Highest code Input keeps state for (exclusive).
inline constexpr int kKeyCodeLimit = 512;

// The pointer button index (0 primary, 1 secondary, 2 middle) as a key code.
constexpr KeyCode pointerButtonKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::PointerPrimary) + button);
}
constexpr bool isPointerButton(KeyCode k) {
  return k >= KeyCode::PointerPrimary && k <= KeyCode::PointerMiddle;
}

// Names used by input scripts: "a".."z", "0".."9", "space", "return", "escape",
// "tab", "backspace", "delete", "minus", "equals", "up", "down", "left", "right",
// "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
// "pointer0", "pointer1", "pointer2". Exact, lower case.
std::optional<KeyCode> keyCodeFromName(std::string_view name);
// The script name of a code, or its number as text when it has none.
std::string keyCodeName(KeyCode code);

}  // namespace eng
