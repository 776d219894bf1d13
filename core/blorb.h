// blorb.h: story files wrapped in a Blorb container (IFF FORM IFRS): where the Z-code lies
// inside, and the title that the container's metadata gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The part of a file that holds the story: the whole file for a plain story file, the
// executable chunk's contents for a Blorb container.
struct StoryLocation {
    uint64_t offset = 0;
    uint64_t length = 0;
    std::string title;  // from the metadata chunk, or empty
};

// Finds the story in an open file of the given size. Returns null on success, else the reason
// the file holds no story that can be played (a Glulx game, a container without Z-code, a
// damaged container). Reads nothing outside the file.
const char* locate_story(FILE* file, uint64_t file_size, StoryLocation& location);

// The story's title from its metadata (iFiction XML), or empty: the text of its first
// <title> element with the XML character references resolved and white space collapsed.
std::string title_from_metadata(const std::string& xml);

// The title of the running story from its container, or empty when it has none.
extern std::string story_title;
