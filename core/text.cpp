// text.cpp: (not yet written)
#include "core/text.h"

const char substitute_pairs[139] = "";
zbyte alphabet_char(int set, int index) { return {}; }
void decode_text(TextMode mode, zword address) {}
void print_cstring(const char* text) {}
void print_number(zword value) {}
void print_object_name(zword object) {}
void op_print() {}
void op_print_ret() {}
void op_new_line() {}
void op_print_addr() {}
void op_print_paddr() {}
void op_print_char() {}
void op_print_num() {}
void op_print_obj() {}
void op_print_form() {}
