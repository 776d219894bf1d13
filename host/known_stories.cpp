// known_stories.cpp: the lookup of the running story among the known ones. The table itself
// arrives with the handheld front end; until then no story is known and every story runs.
#include "host/known_stories.h"

bool apply_known_story() { return true; }
