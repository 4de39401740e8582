// The enumerations every module of the game speaks. Values are stored in the
// settings assets and names travel as text to the backend, so both are fixed.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/core/enum_names.hpp"

namespace Quorlin::Shared {

// Defines the game's enumerations and, for each, an eng::EnumNames specialization that pairs its
// enumerators with their text. The two are separate lists, so a new enumerator also needs a row in
// its table. Backend's FormFor takes the platform, brand and category text of a request from
// eng::enumName. Each specialization has to be visible before code that uses the names of its
// enumeration, which including this header ensures.
enum class Orientation : std::int32_t { Landscape = 0, Portrait = 1 };

// Halvern, the zero value, is also the starting brand in RequestValues and SharedUtils, so a
// request whose brand was never set goes out as Halvern.
enum class Brands : std::int32_t { Halvern = 0, Ostrawick = 1, Pimbleton = 2, Quistral = 3, Marrowind = 4 };

// Google is both the zero value and the starting platform in RequestValues and SharedUtils.
enum class Platforms : std::int32_t { Google = 0, Apple = 1, Amazon = 2, UDP = 3 };

// The values run from 0 to 16 without a gap. New categories belong at the end, because inserting
// one in the middle would shift the numbers already stored.
enum class ProjectCategory : std::int32_t {
  Action = 0,
  Adventure = 1,
  Arcade = 2,
  Board = 3,
  Card = 4,
  Casino = 5,
  Casual = 6,
  Education = 7,
  Music = 8,
  Puzzle = 9,
  Racing = 10,
  RolePlaying = 11,
  Simulation = 12,
  Sports = 13,
  Strategy = 14,
  Trivia = 15,
  Word = 16,
};

// Plain alternatives, not bit flags: Network | CrossPromo is 0 | 1 = 1, which is CrossPromo and
// not Both. Code that accepts either kind has to test for Both by name.
enum class PlacementTypes : std::int32_t { Network = 0, CrossPromo = 1, Both = 2 };

// Several names recur in other enumerations with other numbers: LoadingScreen is 3 here but 2 in
// Scenes, and LevelComplete is 5 here but 3 in SoundType. Convert between them by name, never by
// casting the number.
enum class PlacementNames : std::int32_t {
  MainMenu = 0,
  LevelSelection = 1,
  PlayerSelection = 2,
  LoadingScreen = 3,
  PauseScreen = 4,
  LevelComplete = 5,
  LevelFailed = 6,
};

// House-ad formats; there is deliberately no value 0.
enum class AdTypes : std::int32_t {
  // Counting starts at 1, so a value-initialized AdTypes equals no enumerator and has no row in
  // the name table. An array indexed by format needs the value minus 1.
  ICON = 1,
  INTERSTITIAL = 2,
  NATIVE = 3,
  VIDEO = 4,
  BANNER = 5,
  REWARDED = 6,
  INTERSTITIALVIDEO = 7,
  NATIVEVIDEO = 8,
};

}  // namespace Quorlin::Shared

namespace Quorlin::Ovalon::Generic {

// A scene is loaded by its enumerator's name.
enum class Scenes : std::int32_t {
  // Because loading goes by name, renaming an enumerator has to go together with its row in the
  // table below and the scene itself; changing only one of them breaks the match.
  SplashScreen = 0,
  MainMenu = 1,
  LoadingScreen = 2,
  PlayerSelection = 3,
  GamePlay = 4
};

// LevelComplete and LevelFailed also exist in PlacementNames, with the values 5 and 6 instead of 3
// and 4; the scoped enumerations keep the two sets apart at compile time.
enum class SoundType : std::int32_t {
  GameSplash = 0,
  MenusMusic = 1,
  GamePlayMusic = 2,
  LevelComplete = 3,
  LevelFailed = 4,
  ButtonPressed = 5,
  CountDown = 6,
  // This name and the next start with a small letter, unlike their neighbours. The table repeats
  // that spelling, so text naming them must do so too.
  positionCorrect = 7,
  positionFalse = 8,
  VirtualItemPurchased = 9,
};

// The combined case is a value of its own, not a mask: VirtualItem | CurrencyItem is 2 | 3 = 3,
// which is just CurrencyItem. Compare with VirtualOrCurrencyItem explicitly.
enum class ItemPurchaseTypes : std::int32_t {
  None = 0,
  LevelBased = 1,
  VirtualItem = 2,
  CurrencyItem = 3,
  VirtualOrCurrencyItem = 4,
};

// There is no "none" value, so a zeroed field already means Coins; an absent currency has to be
// expressed some other way.
enum class CurrencyTypes : std::int32_t { Coins = 0, Gems = 1 };

// As with the currencies, zero is a real choice: a zeroed field means Level.
enum class RewardMultipliers : std::int32_t { Level = 0, Score = 1 };

}  // namespace Quorlin::Ovalon::Generic

// ---- name tables (exact, case-sensitive) -----------------------------------

template <>
struct eng::EnumNames<Quorlin::Shared::Orientation> {
  using E = Quorlin::Shared::Orientation;
  // The views point at string literals, which live as long as the program, so a name taken from a
  // table may be kept without copying it.
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Landscape, "Landscape"},
                                                               {E::Portrait, "Portrait"}};
};

template <>
struct eng::EnumNames<Quorlin::Shared::Brands> {
  using E = Quorlin::Shared::Brands;
  // These spellings go out as the "Brand" field, which only the kFetchCrossPromoProjects request
  // carries.
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Halvern, "Halvern"},
                                                               {E::Ostrawick, "Ostrawick"},
                                                               {E::Pimbleton, "Pimbleton"},
                                                               {E::Quistral, "Quistral"},
                                                               {E::Marrowind, "Marrowind"}};
};

template <>
struct eng::EnumNames<Quorlin::Shared::Platforms> {
  using E = Quorlin::Shared::Platforms;
  // Each endpoint in Backend's table lists the Platform field, so altering a spelling here changes
  // all of those requests at once.
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Google, "Google"}, {E::Apple, "Apple"}, {E::Amazon, "Amazon"}, {E::UDP, "UDP"}};
};

template <>
struct eng::EnumNames<Quorlin::Shared::ProjectCategory> {
  using E = Quorlin::Shared::ProjectCategory;
  // Sent as the "Category" field of the kFetchCrossPromoProjects request. Names of two words have
  // no space: RolePlaying goes out as "RolePlaying".
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Action, "Action"},
                                                               {E::Adventure, "Adventure"},
                                                               {E::Arcade, "Arcade"},
                                                               {E::Board, "Board"},
                                                               {E::Card, "Card"},
                                                               {E::Casino, "Casino"},
                                                               {E::Casual, "Casual"},
                                                               {E::Education, "Education"},
                                                               {E::Music, "Music"},
                                                               {E::Puzzle, "Puzzle"},
                                                               {E::Racing, "Racing"},
                                                               {E::RolePlaying, "RolePlaying"},
                                                               {E::Simulation, "Simulation"},
                                                               {E::Sports, "Sports"},
                                                               {E::Strategy, "Strategy"},
                                                               {E::Trivia, "Trivia"},
                                                               {E::Word, "Word"}};
};

template <>
struct eng::EnumNames<Quorlin::Shared::PlacementTypes> {
  using E = Quorlin::Shared::PlacementTypes;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Network, "Network"}, {E::CrossPromo, "CrossPromo"}, {E::Both, "Both"}};
};

template <>
struct eng::EnumNames<Quorlin::Shared::PlacementNames> {
  using E = Quorlin::Shared::PlacementNames;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::MainMenu, "MainMenu"},
                                                               {E::LevelSelection, "LevelSelection"},
                                                               {E::PlayerSelection, "PlayerSelection"},
                                                               {E::LoadingScreen, "LoadingScreen"},
                                                               {E::PauseScreen, "PauseScreen"},
                                                               {E::LevelComplete, "LevelComplete"},
                                                               {E::LevelFailed, "LevelFailed"}};
};

template <>
struct eng::EnumNames<Quorlin::Shared::AdTypes> {
  using E = Quorlin::Shared::AdTypes;
  // All capitals, as in the enumerators; "Banner" is not the same text as "BANNER".
  static constexpr std::pair<E, std::string_view> entries[] = {{E::ICON, "ICON"},
                                                               {E::INTERSTITIAL, "INTERSTITIAL"},
                                                               {E::NATIVE, "NATIVE"},
                                                               {E::VIDEO, "VIDEO"},
                                                               {E::BANNER, "BANNER"},
                                                               {E::REWARDED, "REWARDED"},
                                                               {E::INTERSTITIALVIDEO, "INTERSTITIALVIDEO"},
                                                               {E::NATIVEVIDEO, "NATIVEVIDEO"}};
};

template <>
struct eng::EnumNames<Quorlin::Ovalon::Generic::Scenes> {
  using E = Quorlin::Ovalon::Generic::Scenes;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::SplashScreen, "SplashScreen"},
                                                               {E::MainMenu, "MainMenu"},
                                                               {E::LoadingScreen, "LoadingScreen"},
                                                               {E::PlayerSelection, "PlayerSelection"},
                                                               {E::GamePlay, "GamePlay"}};
};

template <>
struct eng::EnumNames<Quorlin::Ovalon::Generic::SoundType> {
  using E = Quorlin::Ovalon::Generic::SoundType;
  // Rows are laid out in pairs, read left to right in value order. Each row names its enumerator,
  // so a row's position does not decide which text belongs to which sound.
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::GameSplash, "GameSplash"},       {E::MenusMusic, "MenusMusic"},
      {E::GamePlayMusic, "GamePlayMusic"}, {E::LevelComplete, "LevelComplete"},
      {E::LevelFailed, "LevelFailed"},     {E::ButtonPressed, "ButtonPressed"},
      {E::CountDown, "CountDown"},         {E::positionCorrect, "positionCorrect"},
      {E::positionFalse, "positionFalse"}, {E::VirtualItemPurchased, "VirtualItemPurchased"}};
};

template <>
struct eng::EnumNames<Quorlin::Ovalon::Generic::ItemPurchaseTypes> {
  using E = Quorlin::Ovalon::Generic::ItemPurchaseTypes;
  // "None" is an ordinary row, so the zero value has a text form like the others.
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::None, "None"},
      {E::LevelBased, "LevelBased"},
      {E::VirtualItem, "VirtualItem"},
      {E::CurrencyItem, "CurrencyItem"},
      {E::VirtualOrCurrencyItem, "VirtualOrCurrencyItem"}};
};

template <>
struct eng::EnumNames<Quorlin::Ovalon::Generic::CurrencyTypes> {
  using E = Quorlin::Ovalon::Generic::CurrencyTypes;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Coins, "Coins"}, {E::Gems, "Gems"}};
};

template <>
struct eng::EnumNames<Quorlin::Ovalon::Generic::RewardMultipliers> {
  using E = Quorlin::Ovalon::Generic::RewardMultipliers;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Level, "Level"}, {E::Score, "Score"}};
};
