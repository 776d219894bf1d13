// text_width.h: how wide characters are on the character grid, and the two-letter
// substitutes of the accented ZSCII characters.
#pragma once

// The two substitute characters of a ZSCII code 155..223 while substitutes are on (the second
// is a blank when one character stands for it), or null.
const char* substitute_pair(int c);
