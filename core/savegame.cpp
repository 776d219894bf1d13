// savegame.cpp: (not yet written)
#include "core/savegame.h"

void aux_file_name(std::string& name, zword name_address) {}
void op_save() {}
void op_restore() {}
