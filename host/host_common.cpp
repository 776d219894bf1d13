// host_common.cpp: the host operations that every host shares: what the cells show for each
// ZSCII code and its width in cells, font 3, and the stubs for pictures and sound, which this
// system does not offer. The tables are built once per story: showing a character is a lookup.
#include "host/host_common.h"

#include <algorithm>
#include <iterator>

#include "core/machine.h"
#include "core/text.h"
#include "host/host.h"

const char* substitute_pair(int c) {
    // The substitute is the character's that the story's table gives the code.
    if (user_options.ascii_substitutes && c >= 155 && c <= 251) return substitute_of_unicode(zscii_unicode[size_t(c)]);
    return nullptr;
}

const char16_t pc_characters[] =
    u"¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀";
static_assert(std::size(pc_characters) == 223 - 155 + 2);

bool show_ascii_only = false;
int display_font = 1;

namespace {

// Font 3, the character graphics of version 5, as Unicode. The pictures are cells of 8 by 8
// dots; each is given here by the box-drawing or block character that looks most like it:
//   32        blank
//   33, 34    arrows left and right
//   35, 36    diagonals rising and falling
//   37        blank
//   38, 39    lines across along the top and the bottom edge
//   40, 41    lines down along the left and the right edge
//   42..45    a line with a branch up, down, right, left (tees)
//   46..53    corners: bottom-left, top-left, top-right, bottom-right, twice (the second set
//             for boxes drawn inside the cell)
//   54        full cell; 55..58 its top, bottom, left and right halves
//   59..62    the halves again, as the ends of thick bars
//   63..66    the quarters top-right, bottom-right, bottom-left, top-left
//   67..70    the same quarters as dots, the corners of a lighter box
//   71, 72    small squares; 73, 74, 75 arrows up, down, up and down
//   76..78    shades light, medium, dark
//   79..87    bars across of 0 to 8 dots, growing from the left (the status bars)
//   88..96    the same bars, growing from the right
//   97..122   the runic letters a to z
//   123..126  a dot, a line down, a diamond, a cross
// Lines across and down map to the light lines, whatever edge of the cell they lie on: a box
// of them is then drawn as one.
constexpr char16_t font3_pictures[] =
    u" ←→╱╲ ──││┴┬├┤└┌┐┘└┌┐┘█▀▄▌▐▀▄▌▐▝▗▖▘▝▗▖▘▪▫↑↓↕░▒▓ ▏▎▍▌▋▊▉█ ▕▕▐▐▐▐██"
    u"ᚨᛒᚲᛞᛖᚠᚷᚺᛁᛃᚲᛚᛗᚾᛟᛈᚲᚱᛊᛏᚢᚡᚹᛉᛃᛉ·│◆┼";
static_assert(std::size(font3_pictures) == 126 - 32 + 2);

constexpr char16_t unknown = u'?';

CellText normal_cells[256];
CellText font3_cells[256];
unsigned char cell_widths[256];
ShowsCharacter display_shows = nullptr;  // null: ASCII only
bool font3_shown = false;

bool ascii_shows(char32_t c) { return c >= 32 && c < 127; }

// Control characters are never shown, whatever the display.
bool shows(char32_t c) {
    if (ascii_shows(c)) return true;
    if (c < 160) return false;
    return !show_ascii_only && display_shows && display_shows(c);
}

// The story's character where the display has it; else the substitute, which stories written
// for the IBM PC's characters do without; else "?". Control codes other than tab and code 11
// (which the cells expand into blanks) stay as they are.
CellText cells_for(int code) {
    char16_t c = zscii_unicode[size_t(code)];
    if (c != 0 && shows(c)) return {c, 0};
    if (const char* pair = substitute_pair(code)) return {char16_t(pair[0]), char16_t(pair[1] == ' ' ? 0 : pair[1])};
    if (c != 0 && !user_options.ascii_substitutes) return {c, 0};
    if (code < 32) return {char16_t(code), 0};
    return {unknown, 0};
}

int width_of(int code) {
    if (code == 9) return 2;
    if (code == 11) return 3;
    return normal_cells[code].second ? 2 : 1;
}

void build_tables() {
    for (int code = 0; code < 256; ++code) {
        normal_cells[code] = cells_for(code);
        cell_widths[code] = zbyte(width_of(code));
    }
    font3_shown = std::all_of(std::begin(font3_pictures), std::end(font3_pictures) - 1,
                              [](char16_t c) { return shows(c); });
    std::copy(std::begin(normal_cells), std::end(normal_cells), font3_cells);
    for (int code = 32; code <= 126; ++code) font3_cells[code] = {font3_pictures[code - 32], 0};
}

// Until a story's screen is set up, the display shows ASCII only.
bool tables_built = false;

void build_tables_once() {
    if (tables_built) return;
    build_tables();
    tables_built = true;
}

}  // namespace

void build_display_map(ShowsCharacter shows_character) {
    display_shows = shows_character;
    build_character_map(user_options.ascii_substitutes ? nullptr : pc_characters);
    if (!user_options.ascii_substitutes) {
        zscii_unicode[24] = u'↑';
        zscii_unicode[25] = u'↓';
    }
    build_tables();
    tables_built = true;
    display_font = 1;
}

const CellText* cells_of_font(int font) {
    build_tables_once();
    return font == 3 ? font3_cells : normal_cells;
}

char16_t shown_character(char16_t c) { return shows(c) ? c : unknown; }

bool host_can_show(char16_t c) { return shows(c); }

bool host_shows_zscii(int code) {
    build_tables_once();
    const CellText& cells = normal_cells[code & 0xFF];
    return cells.second == 0 && cells.first == zscii_unicode[size_t(code & 0xFF)] && cells.first != unknown;
}

int host_other_char_width(int c) {
    if (c >= unicode_char_base) return 1;
    build_tables_once();
    return cell_widths[c & 0xFF];
}

int host_string_width(const char* s) {
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == 1 || *p == 2) {
            if (!p[1]) break;  // a code whose argument was cut off adds nothing
            ++p;
            continue;
        }
        char16_t unicode;
        if (*p == unicode_code && read_unicode_escape(p, unicode)) {
            width += 1;
            p += unicode_escape_length - 1;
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

bool host_query_font(int font, int* height, int* width) {
    build_tables_once();
    bool available = font == 1 || font == 4 || (font == 3 && font3_shown);
    if (available) *height = *width = 1;
    return available;
}

int host_colour_under_cursor() { return 0; }
// Strings still waiting are shown in the font they were printed in.
void host_set_font(int font) {
    host_flush_display();
    display_font = font;
}
void host_prepare_sample(int) {}
void host_start_sample(int, int, int) {}
void host_stop_sample() {}
void host_finish_with_sample() {}
void host_wait_sample() {}
