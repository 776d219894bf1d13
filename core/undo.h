// undo.h: the undo ring, restart, verify and the release of a story.
#pragma once

#include "core/machine.h"

extern bool first_restart;

void init_undo();
int save_undo();
int restore_undo();
void restart_story();
void free_story();

void op_save_undo();
void op_restore_undo();
void op_restart();
void op_verify();
