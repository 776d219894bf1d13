// text.h: Z-string decoding, the interpreter's printers, the print opcodes and the story's
// characters beyond ASCII (its Unicode map, print_unicode and check_unicode).
#pragma once

#include <array>
#include <cstddef>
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
// The two substitute characters of a character of the standard's default table for
// 155..223, whatever code a story gives it; null for any other character.
const char* substitute_of_unicode(char16_t c);

// The Unicode character of each ZSCII code as this story prints it; 0 where the code stands for
// none. 155..251 come from the story's Unicode translation table (header extension word 3),
// else from the standard's default table (155..223; 224..251 none), or from the table given to
// build_character_map. Codes below 127 are themselves.
extern std::array<char16_t, 256> zscii_unicode;
// Builds zscii_unicode for the loaded story; extra_155_223, when given, replaces the story's
// table (69 characters for 155..223, as the IBM PC's code page for stories written for it).
void build_character_map(const char16_t* extra_155_223 = nullptr);
// The ZSCII code that a Unicode character has in this story (32..126, 155..251), or 0.
int zscii_of_unicode(char32_t c);

// A character without a ZSCII code travels inside text as unicode_code and three bytes
// 0x80 + its bits 15..12, 11..6 and 5..0: no byte of it is 0 or another embedded code.
constexpr int unicode_code = 3;
constexpr int unicode_escape_length = 4;
void put_unicode_escape(char* out, char16_t c);
// Whether a whole escape starts at p (p[0] is unicode_code); sets the character.
bool read_unicode_escape(const unsigned char* p, char16_t& c);

// UTF-8: the bytes of a character (at most four), and the character at the start of the text
// with the length of its sequence (0 when the text does not start with one).
int utf8_encode(char32_t c, char* out);
int utf8_decode(const unsigned char* text, size_t length, char32_t& c);
// The length of the sequence that a lead byte starts, 0 for a byte that starts none.
int utf8_sequence_length(unsigned char lead);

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
void op_print_unicode();
