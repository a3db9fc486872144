// `korvanta help language` and `korvanta help MNEMONIC`: the player's language reference,
// embedded at build time from docs/language.md, as the terminal shows it.
#pragma once

#include <string>
#include <string_view>

// The whole reference.
std::string LanguageReference();
// The entry of an instruction ("FILO", any case), an object constant's row ("czolg"), or the
// section whose title holds a word ("events", "editor"), with its subsections; empty when
// there is none.
std::string LanguageEntry(std::string_view topic);
