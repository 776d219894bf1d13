// savegame.h: the save and restore opcodes, whole games and auxiliary tables.
#pragma once

#include <string>
#include <vector>

#include "core/machine.h"

void aux_file_name(std::string& name, zword name_address);
// Dynamic memory as the (run, value) pairs of our own saved games, against the story file's
// own bytes: the pairs for memory are appended to out.
void encode_memory(const zbyte* memory, const std::vector<zbyte>& original, std::vector<zbyte>& out);
void op_save();
void op_restore();
