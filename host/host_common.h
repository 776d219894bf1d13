// host_common.h: what every host shares: character widths on the grid, the two-letter
// substitutes of the accented ZSCII characters, the IBM PC's characters that stand for them
// when substitutes are off, and no pictures, fonts or sound.
#pragma once

// The two substitute characters of a ZSCII code 155..223 while substitutes are on (the second
// is a blank when one character stands for it), or null.
const char* substitute_pair(int c);

// The character that a cell shows for a code while substitutes are off. Only stories written
// for the IBM PC's character set (interpreter number 6) turn them off: they draw boxes with
// ZSCII 155..223 and arrows with 24 and 25, which are code page 437's characters. Other codes
// are their own character.
char16_t pc_character(int c);
