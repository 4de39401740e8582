// Scene-file support of the UI: enumerator names and the registration of every UI
// component with its fields, so scenes and templates can author canvases and panels.
#pragma once

#include <string_view>
#include <utility>

#include "engine/core/enum_names.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_geometry.hpp"

namespace eng {

class ComponentRegistry;

// Registers Canvas, UiLayout, Image, RawImage, Text, Button, Slider and UiGroup, and
// the record SelectableTints. Field names are the members' names. A texture field
// holds an image's resource path ("UI/Heart" -> resources/UI/Heart.png), or null.
void registerUiComponents(ComponentRegistry& registry);

template <>
struct EnumNames<CanvasScaleMode> {
  static constexpr std::pair<CanvasScaleMode, std::string_view> entries[] = {
      {CanvasScaleMode::ScaleWithScreen, "ScaleWithScreen"},
      {CanvasScaleMode::ConstantPixels, "ConstantPixels"}};
};
template <>
struct EnumNames<ImageType> {
  static constexpr std::pair<ImageType, std::string_view> entries[] = {
      {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<FillMethod, std::string_view> entries[] = {
      {FillMethod::Horizontal, "Horizontal"},
      {FillMethod::Vertical, "Vertical"},
      {FillMethod::Radial360, "Radial360"}};
};
template <>
struct EnumNames<FillOrigin> {
  static constexpr std::pair<FillOrigin, std::string_view> entries[] = {{FillOrigin::Default, "Default"},
                                                                        {FillOrigin::Left, "Left"},
                                                                        {FillOrigin::Right, "Right"},
                                                                        {FillOrigin::Bottom, "Bottom"},
                                                                        {FillOrigin::Top, "Top"}};
};
template <>
struct EnumNames<TextAlignH> {
  static constexpr std::pair<TextAlignH, std::string_view> entries[] = {
      {TextAlignH::Left, "Left"}, {TextAlignH::Center, "Center"}, {TextAlignH::Right, "Right"}};
};
template <>
struct EnumNames<TextAlignV> {
  static constexpr std::pair<TextAlignV, std::string_view> entries[] = {
      {TextAlignV::Top, "Top"}, {TextAlignV::Middle, "Middle"}, {TextAlignV::Bottom, "Bottom"}};
};
template <>
struct EnumNames<SliderDirection> {
  static constexpr std::pair<SliderDirection, std::string_view> entries[] = {
      {SliderDirection::LeftToRight, "LeftToRight"},
      {SliderDirection::RightToLeft, "RightToLeft"},
      {SliderDirection::BottomToTop, "BottomToTop"},
      {SliderDirection::TopToBottom, "TopToBottom"}};
};

}  // namespace eng
