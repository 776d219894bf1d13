// files.h: the files that a story reads and writes (the story itself, saved games, auxiliary
// tables, transcripts and recordings): read only when regular, replaced whole, and a failure
// told with what the system said.
#pragma once

#include <cstdio>
#include <string>

// Opens a regular file for reading in binary mode. Anything else (a folder, a device, a FIFO,
// which would wait for a writer, a socket) is refused without waiting. On failure: null, with
// the reason in `reason` when it is given.
FILE* open_regular_file(const std::string& path, std::string* reason = nullptr);

// Makes the file at path (or at the file a link there points to) hold exactly these bytes.
// The bytes go to a new file beside it, which reaches the disk before it takes the name, so a
// failure leaves the earlier file as it was. A file that is there keeps its permission bits;
// a name that holds something other than a regular file is refused and left alone. Returns
// the reason of a failure, or an empty string.
std::string replace_file(const std::string& path, const unsigned char* data, size_t size);

// "Cannot <doing> PATH: reason" and a line break, in the story's text, where the player sees
// it before the story's own reply.
void report_file_failure(const char* doing, const std::string& path, const std::string& reason);
