// The story: two timed text pages; the music fades out with the second.
#include "intro/intro_story.h"

#include "intro/intro_text.h"
#include "screen/pictures.h"
#include "sys/music.h"

void RunIntroStory() {
  const TextPageLines page1 = StoryPage(1);
  PlayMusicGroup(2);
  ShowTextPage(page1, 1, false, true, false);
  const TextPageLines page2 = StoryPage(2);
  ShowTextPage(page2, 2, true, true, false);
  StopMusic();
}
