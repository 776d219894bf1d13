// arithmetic.cpp: (not yet written)
#include "core/arithmetic.h"

void seed_random(int value) {}
zword read_variable_in_place(int variable) { return {}; }
void write_variable_in_place(int variable, zword value) {}
void op_jz() {}
void op_je() {}
void op_jl() {}
void op_jg() {}
void op_test() {}
void op_or() {}
void op_and() {}
void op_not() {}
void op_add() {}
void op_sub() {}
void op_mul() {}
void op_div() {}
void op_mod() {}
void op_art_shift() {}
void op_log_shift() {}
void op_random() {}
void op_loadb() {}
void op_loadw() {}
void op_storeb() {}
void op_storew() {}
void op_copy_table() {}
void op_scan_table() {}
void op_inc() {}
void op_dec() {}
void op_inc_chk() {}
void op_dec_chk() {}
void op_load() {}
void op_store() {}
void op_push() {}
void op_pull() {}
void op_pop() {}
void op_pop_stack() {}
void op_push_stack() {}
