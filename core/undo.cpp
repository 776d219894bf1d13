// undo.cpp: (not yet written)
#include "core/undo.h"

bool first_restart = {};
void init_undo() {}
int save_undo() { return {}; }
int restore_undo() { return {}; }
void restart_story() {}
void free_story() {}
void op_save_undo() {}
void op_restore_undo() {}
void op_restart() {}
void op_verify() {}
