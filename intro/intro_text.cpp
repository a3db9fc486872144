// The words of the intro, turned into font codes once when a screen fills its lines.
#include "intro/intro_text.h"

#include <algorithm>
#include <utility>

namespace {

// The Polish letters as the fonts number them: capitals 128..136, small letters 137..145.
constexpr std::string_view kPolishCaps[9] = {"Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};
// Entry k must be the small form of entry k in kPolishCaps, because FontCodes walks both tables
// with one index.
constexpr std::string_view kPolishSmall[9] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż"};

// The filled slots; every text fits the 20 codes of a slot.
constexpr std::pair<int, std::string_view> kCredits[] = {
    {8, "*** KORVANTA"},
    {9, "WOJNA PROGRAMÓW ***"},
    {12, "PROJEKT I PROGRAM"},
    {13, "Zespół Korvanta"},
    {15, "Grę od nowa zrobił"},
    {16, "Zespół Korvanta"},
    {17, "wspólnymi siłami"},
    {19, "Pierwsze wydanie:"},
    {20, "Linux, rok 2026"},
    {21, "C++20, SDL2, AdPlug"},
    {23, "GRAFIKA"},
    {24, "Pracownia grafiki"},
    {26, "MUZYKA"},
    {27, "Pracownia muzyki"},
    {29, "ANIMACJE"},
    {30, "Pracownia animacji"},
    {32, "EFEKTY DŹWIĘKOWE"},
    {33, "Pracownia dźwięku"},
    {35, "INTERFEJS I FONTY"},
    {36, "Pracownia ekranów"},
    {38, "PROJEKT CZOŁGÓW"},
    {39, "Pracownia bitwy"},
    {40, "Pracownia grafiki"},
    {42, "POMYSŁY"},
    {43, "Zespół Korvanta"},
    {45, "PRZEWODNIK GRACZA"},
    {46, "Pracownia opisów"},
    {48, "KIEROWNIK ZESPOŁU"},
    {49, "Sesja prowadząca"},
    {52, "Dziękujemy:"},
    {54, "twórcom GoogleTest"},
    {55, "i"},
    {56, "Google Benchmark"},
    {57, "z firmy"},
    {58, "Google"},
    {60, "autorom SDL i AdPlug"},
    {63, "muzyka zrobiona na"},
    {64, "mkdata: nuty do S3M"},
    {65, "Zespół Korvanta"},
};

// Sixteen lines, one a page line; a paragraph starts with two blanks.
// clang-format off
constexpr std::string_view kStoryPage1[9] = {
    "  Rok 2126. Ludzie dawno",
    "przestali walczyć sami. Na",
    "polach bitew ścierają się",
    "czołgi bez żadnej załogi.",
    "  Każdy czołg prowadzi",
    "program: kilkaset rozkazów",
    "spisanych przez człowieka,",
    "który patrzy z daleka i nic",
    "już nie może poprawić.",
};
// The sizes 9 and 7 are repeated as loop bounds in StoryPage, so adding or dropping a line means
// changing both places.
constexpr std::string_view kStoryPage2[7] = {
    "  Dziś do pojedynku staje",
    "twój program. Naprzeciw",
    "niego inny, równie uparty.",
    "  Z pola walki wróci tylko",
    "jeden czołg. Napisz go",
    "dobrze, bo drugiej szansy",
    "nie będzie. Powodzenia!",
};
// clang-format on

template <typename Line>
Line MakeLine(std::string_view utf8) {
  // Conversion comes before the length limit, so the limit counts font codes, not UTF-8 bytes:
  // "PROJEKT CZOŁGÓW" is 17 bytes but 15 codes.
  const std::string codes = FontCodes(utf8);
  Line line{};
  // A text longer than the slot is cut here, which keeps the copy below inside chars; the places
  // after a shorter text stay zero.
  line.length = uint8_t(std::min(codes.size(), sizeof line.chars));
  std::copy_n(codes.begin(), line.length, line.chars);
  return line;
}

}  // namespace

std::string FontCodes(std::string_view utf8) {
  std::string codes;
  for (size_t i = 0; i < utf8.size();) {
    // Plain char may be signed; without the cast a lead byte such as 0xC5 could turn negative and
    // pass for ASCII.
    const uint8_t c = uint8_t(utf8[i]);
    if (c < 0x80) {
      codes += char(c);
      ++i;
      continue;
    }
    // The lead byte tells how many bytes the character takes, so one unknown character becomes one
    // blank rather than several.
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    const std::string_view letter = utf8.substr(i, length);
    char code = ' ';
    for (int k = 0; k < 9; ++k) {
      // "Ł" is entry 3 and gives 128 + 3 = 131; "ł" gives 137 + 3 = 140.
      if (letter == kPolishCaps[k]) code = char(128 + k);
      if (letter == kPolishSmall[k]) code = char(137 + k);
    }
    codes += code;
    i += length;
  }
  return codes;
}

CreditsLines MakeCreditsLines() {
  CreditsLines lines{};
  // Slots in the table count from 1, so slot 8 lands in lines[7]; slots not listed keep length 0.
  for (const auto& [slot, text] : kCredits) lines[size_t(slot - 1)] = MakeLine<CreditsLine>(text);
  return lines;
}

TextPageLines StoryPage(int page) {
  TextPageLines lines{};
  if (page == 1) {
    for (int i = 0; i < 9; ++i) lines[size_t(i)] = MakeLine<TextPageLine>(kStoryPage1[i]);
  } else {
    // The shift by one leaves lines[0] empty, so the seven texts fill indexes 1 to 7.
    for (int i = 0; i < 7; ++i) lines[size_t(i + 1)] = MakeLine<TextPageLine>(kStoryPage2[i]);
  }
  return lines;
}
