// host_common.h: what every host shares: the characters that the cells show for each ZSCII
// code (the story's characters where the display has them, else the two-letter substitutes of
// the accented ones, else "?"), font 3's pictures as Unicode, widths, and no pictures or sound.
#pragma once

// The two substitute characters of a ZSCII code 155..251 while substitutes are on (the second
// is a blank when one character stands for it), or null: those of the character that the
// story's table gives the code, where the standard's default table has that character.
const char* substitute_pair(int c);

// Code page 437 from 155 to 223: the characters of stories written for the IBM PC's
// character set (interpreter number 6), which draw boxes with these codes.
extern const char16_t pc_characters[];

// --ascii: the display shows ASCII only, and so the two-letter substitutes wherever they exist.
extern bool show_ascii_only;

// Whether the front end's display shows a character in one cell.
using ShowsCharacter = bool (*)(char32_t c);

// Builds, for the loaded story and the display, the story's character map (the IBM PC's
// characters while ascii_substitutes is off) and what the cells show for each code in each
// font. The screen's set-up calls it; until then the display shows ASCII only.
void build_display_map(ShowsCharacter shows);

// One or two cells' characters; second is 0 for one cell.
struct CellText {
    char16_t first, second;
};
// What the cells show for the 256 codes in a font: font 3 has its own pictures for 32..126.
const CellText* cells_of_font(int font);
// The font that text is shown in, as host_set_font and the font codes in strings set it.
extern int display_font;
// A character without a ZSCII code as a cell shows it: itself or "?".
char16_t shown_character(char16_t c);
