// host_common.cpp: the host operations that every host shares: character and string widths
// in cells, the characters shown for ZSCII beyond ASCII, and the stubs for pictures, fonts
// and sound, which this system does not offer.
#include "host/host_common.h"

#include <iterator>

#include "core/text.h"
#include "host/host.h"

const char* substitute_pair(int c) {
    if (user_options.ascii_substitutes && c >= 155 && c <= 223) return &substitute_pairs[2 * (c - 155)];
    return nullptr;
}

// Code page 437 from 155 to 223.
static constexpr char16_t pc_characters[] =
    u"¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀";
static_assert(std::size(pc_characters) == 223 - 155 + 2);

char16_t pc_character(int c) {
    if (c >= 155 && c <= 223) return pc_characters[c - 155];
    if (c == 24) return u'↑';
    if (c == 25) return u'↓';
    return char16_t(c);
}

// The characters other than 32 to 154 (which are one cell wide).
int host_other_char_width(int c) {
    c &= 0xFF;
    if (c == 9) return 2;
    if (c == 11) return 3;
    if (const char* pair = substitute_pair(c)) return pair[1] == ' ' ? 1 : 2;
    return 1;
}

int host_string_width(const char* s) {
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == 1 || *p == 2) {
            if (!p[1]) break;  // a code whose argument was cut off adds nothing
            ++p;
            continue;
        }
        width += host_char_width(*p);
    }
    return width;
}

void host_draw_picture(int, int, int) {}

bool host_picture_size(int, int* height, int* width) {
    *height = 0;
    *width = 0;
    return false;
}

bool host_query_font(int, int*, int*) { return false; }
int host_colour_under_cursor() { return 0; }
void host_set_font(int) {}
void host_prepare_sample(int) {}
void host_start_sample(int, int, int) {}
void host_stop_sample() {}
void host_finish_with_sample() {}
void host_wait_sample() {}
