// text.h: Z-string decoding, the interpreter's printers and the print opcodes.
#pragma once

#include <cstdint>

#include "core/machine.h"

enum TextMode {
    text_byte_address,
    text_word_address,
    text_packed_address,
    text_inline,
    text_into_entry,
};

// Two ASCII characters for each ZSCII code 155..223 (138 characters).
extern const char substitute_pairs[139];

// The three alphabets, 26 characters each: the story's table or the standard ones.
const zbyte* alphabets();
void decode_text(TextMode mode, zword address);
void print_cstring(const char* text);
void print_number(zword value);
void print_object_name(zword object);

void op_print();
void op_print_ret();
void op_new_line();
void op_print_addr();
void op_print_paddr();
void op_print_char();
void op_print_num();
void op_print_obj();
void op_print_form();
