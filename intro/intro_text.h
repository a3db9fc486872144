// The words of the intro: the credits' 72 slots and the story's two pages, written here in
// plain Polish and stored as the codes of the credits and page fonts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/pictures.h"

// One slot of the credits: a length and up to 20 credits-font codes.
struct CreditsLine {
  uint8_t length;
  uint8_t chars[20];
};
// Slots 1..72 are creditsLines[0..71].
inline constexpr int kCreditsSlots = 72;
using CreditsLines = std::array<CreditsLine, kCreditsSlots>;

// The font codes of a text in UTF-8: ASCII stays, the nine Polish letters in both cases take
// the codes 128..145 that the page and credits fonts give them; anything else is a blank.
std::string FontCodes(std::string_view utf8);

// Every slot, the filled ones with their texts, the others empty.
CreditsLines MakeCreditsLines();
// The two pages of the story: page 1 on lines 1..9, page 2 on lines 2..8.
TextPageLines StoryPage(int page);
