// The story told on two framed text pages after the credits, with its own tune.
#pragma once

// Each page stays up to 36 seconds; a key or a click ends a page early, never the story.
void RunIntroStory();
