// host_common.h: what every host shares: character widths on the grid, the two-letter
// substitutes of the accented ZSCII characters, and no pictures, fonts or sound.
#pragma once

// The two substitute characters of a ZSCII code 155..223 while substitutes are on (the second
// is a blank when one character stands for it), or null.
const char* substitute_pair(int c);
