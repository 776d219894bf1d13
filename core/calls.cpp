// calls.cpp: (not yet written)
#include "core/calls.h"

void call_routine(zword routine, int argument_count, const zword* arguments, int call_type) {}
void return_from_routine(zword value) {}
void store_result(zword value) {}
void branch_on(bool condition) {}
int16_t direct_call(zword routine) { return {}; }
void op_call_vs() {}
void op_call_vn() {}
void op_ret() {}
void op_ret_popped() {}
void op_rtrue() {}
void op_rfalse() {}
void op_jump() {}
void op_catch() {}
void op_throw() {}
void op_check_arg_count() {}
