// quetzal.h: saved games in the common IFF format that other interpreters read and write
// (FORM IFZS), converted to and from the machine's own frames.
#pragma once

#include <string>
#include <vector>

#include "core/machine.h"

// Whether a file's contents are a Quetzal saved game, whatever its name.
bool is_quetzal(const std::vector<zbyte>& file);

// Whether a save under this name is written as Quetzal: names ending in ".qzl", in any case.
bool wants_quetzal(const std::string& path);

// The longest Quetzal file of the running story that a restore reads.
size_t longest_quetzal_file();

// The running game as a Quetzal file, its memory compared with the story file's own bytes of
// dynamic memory; false when the stack holds a frame the format cannot carry (a routine
// that the interpreter itself called) or no frame chain that a restore could rebuild.
bool encode_quetzal(const std::vector<zbyte>& original, std::vector<zbyte>& out);

// Rewrites a Quetzal file of the running story as a saved game of our own format, which the
// own format's checks then judge; false when the file is damaged or belongs to another story
// (release, serial or checksum differ), with the file unchanged.
bool quetzal_as_own_format(std::vector<zbyte>& file, const std::vector<zbyte>& original);
