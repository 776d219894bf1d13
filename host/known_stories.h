// known_stories.h: the published stories that the front end knows by release and serial, and
// the adjustments that some of them need on this screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class HostFrame;

struct KnownStory {
    char title[40];  // at most 39 characters
    int16_t release;
    char serial[7];  // six characters
    uint8_t flags;   // KnownStoryFlag bits
};

// Applied in the order listed.
enum KnownStoryFlag : uint8_t {
    known_not_supported = 0x20,     // refused after a message
    known_poorly_supported = 0x10,  // a warning, then it runs
    known_terminal_font = 0x01,     // the terminal font, unless the user chose a font
    known_no_colours = 0x02,
    known_pc_characters = 0x40,     // substitutes off: drawn in the IBM PC's characters
};

extern const std::array<KnownStory, 125> known_stories;

// The first known story with this release and serial (six characters), or null.
const KnownStory* find_known_story(int16_t release, const char* serial);

// The file name of a story's path: what follows its last "/" or "\".
std::string story_file_name(const std::string& path);

// Looks the loaded story up and applies its adjustments to the options and the main window's
// title (a story of the table's title, or else its Blorb title or its file name); false,
// after its message, when the story must not run.
bool apply_known_story(HostFrame& frame);
