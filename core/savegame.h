// savegame.h: the save and restore opcodes, whole games and auxiliary tables.
#pragma once

#include <string>
#include <vector>

#include "core/machine.h"

void aux_file_name(std::string& name, zword name_address);
// Dynamic memory as the (run, value) pairs of our own saved games, against the story file's
// own bytes: the pairs for memory are appended to out.
void encode_memory(const zbyte* memory, const std::vector<zbyte>& original, std::vector<zbyte>& out);
// The running game in our own saved-game format, in memory; false where a save is refused
// (inside a routine that the interpreter called itself) or the story file cannot be read.
bool encode_saved_game(std::vector<zbyte>& out);
// Puts the machine where such a game stands, after the checks of a restore; false, with the
// machine unchanged, for data that cannot be used.
bool restore_saved_game(const std::vector<zbyte>& data);
void op_save();
void op_restore();
