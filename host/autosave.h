// autosave.h: the story's position, kept at each wait for the player in one file per story
// under the XDG state folder, and taken up again when the same story is opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HostView;
class HostFrame;

// $XDG_STATE_HOME/tellmoor, else ~/.local/state/tellmoor.
std::string autosave_folder();
// The loaded story's file in it, named by the story's release, serial and checksum, so that
// a story file moved or renamed still finds its position.
std::string autosave_path();

// Interpreter thread, with the view and frame of host_attach.
// The story's own read waits: its position is written, with the line as it stands.
void autosave_at_wait(HostView& view, HostFrame& frame, const char* line);
// The story's read has stopped waiting without taking the line: its timer ran out, or the
// program leaves the story. The position again, with the line typed so far, where that has
// changed: a timed routine may compute or read before the next wait.
void autosave_line_typed(const char* line);
// After the first restart: the kept position, when there is one that can be used, is put
// back and its read entered again. One that cannot is set aside, and the story starts anew.
void autosave_resume(HostView& view, HostFrame& frame);
// The story has stopped: its position is removed when the story ended by itself while
// positions are kept.
void autosave_story_stopped(HostView& view);

// Whether positions are kept now: the command line's choice, else the option.
bool autosave_wanted();
