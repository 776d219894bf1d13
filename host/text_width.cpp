// text_width.cpp: character and string widths in cells, shared by every host.
#include "host/text_width.h"

#include "core/text.h"
#include "host/host.h"

const char* substitute_pair(int c) {
    if (user_options.ascii_substitutes && c >= 155 && c <= 223) return &substitute_pairs[2 * (c - 155)];
    return nullptr;
}

int host_char_width(int c) {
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
