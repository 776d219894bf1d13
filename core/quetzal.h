// quetzal.h: saved games in the common IFF format that other interpreters read and write
// (FORM IFZS), converted to and from the machine's own frames.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/machine.h"

// Whether a file's contents are a Quetzal saved game, whatever its name.
bool is_quetzal(const std::vector<zbyte>& file);

// Whether a save under this name is written as Quetzal: names ending in ".qzl", in any case.
bool wants_quetzal(const std::string& path);

// The running game as a Quetzal file, its memory compared with the story file's own bytes of
// dynamic memory; false when the stack holds a frame the format cannot carry (a routine
// that the interpreter itself called) or no frame chain that a restore could rebuild.
bool encode_quetzal(const std::vector<zbyte>& original, std::vector<zbyte>& out);

// Rewrites the Quetzal file of the running story open in `file` as a saved game of our own
// format, which the own format's checks then judge. Chunks of other kinds are passed over,
// whatever their size; false when the file is damaged or belongs to another story (release,
// serial or checksum differ).
bool read_quetzal(FILE* file, const std::vector<zbyte>& original, std::vector<zbyte>& own);
