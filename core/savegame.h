// savegame.h: the save and restore opcodes, whole games and auxiliary tables.
#pragma once

#include <string>

#include "core/machine.h"

void aux_file_name(std::string& name, zword name_address);
void op_save();
void op_restore();
