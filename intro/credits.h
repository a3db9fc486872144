// The credits: the makers' names rising through the window of a picture that slowly fades in,
// with their own music, between the title picture and the story.
#pragma once

#include "base/data_file.h"
#include "intro/intro_text.h"

// The slots being shown, and the working palette the scroll has reached (the fade-out
// starts from it).
extern CreditsLines creditsLines;
extern Palette creditsPalette;

// False when the player ended the credits with Esc or the right button (no story then);
// true when they ran to the end or another key or the left button ended them.
bool RunCredits();
