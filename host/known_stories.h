// known_stories.h: the stories that the front end knows by release and serial.
#pragma once

// Applies the adjustments for the running story; false when the story must not run.
bool apply_known_story();
