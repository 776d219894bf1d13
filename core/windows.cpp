// windows.cpp: the eight windows of the screen model and the screen opcodes: split, select,
// erase, cursor, styles, colours, fonts, buffering, window properties, margins, pictures
// (there are none), print_table and sound_effect.
#include "core/windows.h"

#include <algorithm>

#include "core/calls.h"
#include "core/output.h"
#include "core/story.h"
#include "core/streams.h"
#include "host/host.h"

// Holds the state of eight windows and carries out the opcodes that read or change it, passing the
// visible effects on to the host layer. A handler takes its arguments from machine.operands, in
// many cases flushes waiting text so that it appears under the old state, then changes a window
// record. If that record is the current window's, the host cursor or the loaded flags often have
// to follow. `current` must point at windows[current_window], and wrapping, scrolling,
// transcripting and buffering are copies of that window's attributes. Positions and cursors count
// from 1, with a cursor measured from its own window's corner.
ScreenWindow windows[window_count] = {};
int current_window = 0;
ScreenWindow* current = &windows[0];
bool wrapping = false;
bool scrolling = false;
bool transcripting = false;
bool buffering = false;
bool discarding = false;
int current_font_height = 1;
int current_font_width = 1;
int mouse_window = -1;
bool sample_started = false;
zword sound_routine = 0;

// Bits of ScreenWindow::attributes. load_window_flags unpacks them into the four global flags, so
// a new bit needs a line there before it has any effect on those.
constexpr zword attribute_wrapping = 1;
constexpr zword attribute_scrolling = 2;
constexpr zword attribute_transcript = 4;
constexpr zword attribute_buffering = 8;
constexpr int style_fixed_pitch = 8;
constexpr int16_t current_window_number = -3;

// Returns a reference, so op_put_wind_prop can assign through the same lookup that
// op_get_wind_prop reads. The order of the table is the property numbering seen by stories and
// must not change. The mask keeps the index inside the table because the count is a power of two:
// 17 would wrap to 1, x_pos. Both opcodes refuse such numbers before they call.
zword& window_property(ScreenWindow& window, int p) {
    static constexpr zword ScreenWindow::*fields[window_property_count] = {
        &ScreenWindow::y_pos,           &ScreenWindow::x_pos,
        &ScreenWindow::y_size,          &ScreenWindow::x_size,
        &ScreenWindow::y_cursor,        &ScreenWindow::x_cursor,
        &ScreenWindow::left_margin,     &ScreenWindow::right_margin,
        &ScreenWindow::newline_routine, &ScreenWindow::newline_countdown,
        &ScreenWindow::text_style,      &ScreenWindow::colour_data,
        &ScreenWindow::font_number,     &ScreenWindow::font_size,
        &ScreenWindow::attributes,      &ScreenWindow::line_count,
    };
    return window.*fields[p & (window_property_count - 1)];
}

// Puts the globals back to their starting values without calling the host. The windows are left
// with zero sizes and zero fonts until reset_windows lays them out.
void reset_window_flags() {
    for (ScreenWindow& w : windows) w = ScreenWindow{};
    current_window = 0;
    current = &windows[0];
    wrapping = scrolling = transcripting = buffering = false;
    discarding = false;
    current_font_height = 1;
    current_font_width = 1;
    mouse_window = -1;
    sample_started = false;
    sound_routine = 0;
}

// The window an operand names: -3 is the current window; numbers outside the eight give -1.
static int window_number(zword number) {
    // The operand is unsigned, so -3 arrives as 65533 and has to be recognised before the range
    // test, which would turn it into -1.
    if (int16_t(number) == current_window_number) return current_window;
    return number < window_count ? number : -1;
}

// Styles, colours, fonts and buffering belong to the current window in version 6 and to the
// lower window (the whole screen) otherwise.
static ScreenWindow& style_target() { return header.version == 6 ? *current : windows[0]; }

// colour_data holds the background in the high byte and the foreground in the low byte: background
// 2 with foreground 9 is 2 * 256 + 9 = 521.
static int foreground_of(const ScreenWindow& w) { return w.colour_data & 0xFF; }
static int background_of(const ScreenWindow& w) { return w.colour_data >> 8; }

static void use_colours_of(const ScreenWindow& w) {
    host_set_colour(foreground_of(w), background_of(w));
}

// Needs the header's screen size and default colours to be filled in already, since they are
// copied into the windows here. Each record is wiped and rebuilt, with only its line count carried
// over.
void reset_windows() {
    host_set_colour(header.default_foreground, header.default_background);
    int height = 0, width = 0;
    if (host_query_font(1, &height, &width)) host_set_font(1);
    host_set_text_style(0);
    host_show_cursor();
    mouse_window = 1;
    for (ScreenWindow& w : windows) {
        zword line_count = w.line_count;
        w = ScreenWindow{};
        w.y_pos = w.x_pos = 1;
        w.y_cursor = w.x_cursor = 1;
        w.colour_data = zword(header.default_background * 256 + header.default_foreground);
        w.font_number = 1;
        w.font_size = zword(current_font_height * 256 + current_font_width);
        w.attributes = attribute_buffering;
        w.line_count = line_count;
    }
    windows[0].x_size = header.screen_width;
    windows[0].attributes =
        attribute_wrapping | attribute_scrolling | attribute_transcript | attribute_buffering;
    windows[1].x_size = header.screen_width;
    windows[1].attributes = header.version == 6 ? attribute_buffering : 0;
    // Up to version 3 window 7 stands for the status line: split_screen takes the height of that
    // line from this window's font size.
    if (header.version <= 3) {
        windows[7].x_size = header.screen_width;
        windows[7].attributes = 0;
    }
    // Not just an erase: with -1 this also runs split_screen(0), which gives the lower window its
    // height, and then selects window 0 and homes its cursor. Until then every y_size is still 0.
    clear_window(-1);
}

// Outside version 6 the style comes from the lower window even while another is selected. Fixed
// pitch is added on the way out, for any window but 0 or when bit 1 of flags2 is set, and is never
// stored in text_style, so it goes away again when window 0 is selected.
void emit_style() {
    int style;
    if (header.version == 6) {
        style = current->text_style;
    } else {
        style = windows[0].text_style;
        if (current_window != 0 || (header.flags2 & 2)) style |= style_fixed_pitch;
    }
    // A change of style is no place to break a line: it travels inside the word.
    style &= style_bits;
    buffer_code(style_code, style == 0 ? plain_style_mark : style);
}

// Has to run after a change of current window or of the current window's attributes; otherwise the
// global flags go on describing the old state.
void load_window_flags() {
    zword a = current->attributes;
    wrapping = a & attribute_wrapping;
    scrolling = a & attribute_scrolling;
    transcripting = a & attribute_transcript;
    buffering = a & attribute_buffering;
}

void home_cursor(int w) {
    ScreenWindow& window = windows[w];
    window.y_cursor = 1;
    window.x_cursor = zword(window.left_margin + 1);
    // Up to version 4 the lower window's home is its last full line instead of its first. With
    // y_size 200 and a font height of 8 that is (25 - 1) * 8 + 1 = 193. A font height of 0 counts
    // as 1 to avoid dividing by zero.
    if (header.version <= 4 && w == 0) {
        int h = windows[0].font_size >> 8;
        if (h == 0) h = 1;
        window.y_cursor = zword((window.y_size / h - 1) * h + 1);
    }
    if (w == current_window) place_host_cursor();
}

// A window number erases that window and homes its cursor. -1 erases the screen, removes the split
// and returns to window 0; any other negative number erases the screen but leaves split, selection
// and cursors alone. Line counts go back to 0 in each case.
void clear_window(int w) {
    flush_word_buffer();
    if (w < 0) {
        host_erase_area(1, 1, header.screen_height, header.screen_width);
        // split_screen can itself call clear_window, but not for a height of 0, so this does not
        // recurse.
        if (w == -1) {
            split_screen(0);
            select_window(0);
            home_cursor(0);
        }
        for (ScreenWindow& window : windows) window.line_count = 0;
        return;
    }
    ScreenWindow& window = windows[w];
    // In version 6 each window has its own background, so the host is switched to this window's
    // colours for the erase and then back to the current window's.
    bool other_colours = header.version == 6 && w != current_window;
    if (other_colours) use_colours_of(window);
    // The corners are inclusive, hence the -1: a window at y_pos 3 with y_size 5 covers rows 3 to
    // 7.
    host_erase_area(window.y_pos, window.x_pos, window.y_pos + window.y_size - 1,
                    window.x_pos + window.x_size - 1);
    if (other_colours) use_colours_of(*current);
    home_cursor(w);
    window.line_count = 0;
}

// The screen may look at where the windows lie as text arrives: text still waiting for it
// goes out before they move.
static void flush_before_moving() {
    // The order matters: the word buffer is emptied first, so that the host's flush takes its last
    // word along as well.
    flush_word_buffer();
    host_flush_display();
}

// Outside version 6 the height comes in text lines and is turned into screen units with the upper
// window's font height; version 6 gives units directly.
void split_screen(int h) {
    flush_before_moving();
    if (header.version != 6) h *= windows[1].font_size >> 8;
    int status_height = header.version <= 3 ? windows[7].font_size >> 8 : 0;
    // No window reaches below the screen or gets a negative height. A story that asks for
    // more rows than there are was written for a taller screen: the lower window keeps a
    // line, where its text goes on.
    int room = header.screen_height - status_height;
    // On 25 rows without a status line a request for 30 becomes 24. A request for exactly 25 is
    // granted and leaves the lower window with no height.
    if (h > room) h = std::max(room - 1, 0);
    if (header.version == 3 && h != 0) clear_window(1);

    ScreenWindow& upper = windows[1];
    // The cursor is rebased so that it stays on the same screen row, which needs the old y_pos; it
    // must therefore be worked out before y_pos is overwritten.
    upper.y_cursor = zword(upper.y_cursor + upper.y_pos - 1 - status_height);
    upper.y_pos = zword(status_height + 1);
    upper.y_size = zword(h);
    if (int16_t(upper.y_cursor) > int16_t(upper.y_size)) home_cursor(1);

    ScreenWindow& lower = windows[0];
    // A lower cursor at row 10 with y_pos 1 becomes 7 after a split of 3, and y_pos 4 puts it on
    // screen row 10 again. A cursor at row 2 would become -1, under the new upper window, so it is
    // sent home. The casts to int16_t are needed because the fields are unsigned and would show -1
    // as 65535.
    lower.y_cursor = zword(lower.y_cursor + lower.y_pos - 1 - status_height - h);
    lower.y_pos = zword(status_height + h + 1);
    lower.y_size = zword(header.screen_height - status_height - h);
    if (int16_t(lower.y_cursor) < 1) home_cursor(0);
}

// The screen changed its size under a running story. The upper window keeps its rows from the
// top (as many as still fit) and the lower window its rows from the bottom, with the cursor:
// the host's grid has moved its cells the same way. Version 6 stories lay out their own
// windows; they learn only the new size.
void resize_screen(int rows, int columns) {
    // Must be read before the header takes the new height. Going from 25 to 30 rows gives 5, which
    // moves a lower cursor from row 20 to 25, the same distance from the bottom.
    int grown = rows - int(header.screen_height);
    header.screen_rows = zbyte(rows);
    header.screen_cols = zbyte(columns);
    header.screen_height = zword(rows);
    header.screen_width = zword(columns);
    write_screen_size();
    if (header.version == 6) return;
    auto clamp_cursor = [columns](ScreenWindow& w) {
        // The upper bound is at least 1 because std::clamp needs bounds in order, and a window may
        // have no height. For the same reason columns must be at least 1.
        w.y_cursor = zword(std::clamp<int>(int16_t(w.y_cursor), 1, std::max<int>(w.y_size, 1)));
        w.x_cursor = zword(std::clamp<int>(int16_t(w.x_cursor), 1, columns));
    };
    int status_height = header.version <= 3 ? 1 : 0;
    ScreenWindow& upper = windows[1];
    upper.y_size = zword(std::clamp<int>(upper.y_size, 0, std::max(rows - status_height, 0)));
    ScreenWindow& lower = windows[0];
    lower.y_pos = zword(status_height + upper.y_size + 1);
    lower.y_size = zword(std::max(rows - status_height - upper.y_size, 0));
    lower.y_cursor = zword(int16_t(lower.y_cursor) + grown);
    for (int w : {0, 1, 7}) windows[w].x_size = zword(columns);
    clamp_cursor(lower);
    clamp_cursor(upper);
}

// Waiting text is flushed before the switch, so it lands in the window it was printed to. Then the
// new window's look, flags and cursor are applied, in that order. Passing -3 keeps the window and
// only applies these again.
void select_window(int w) {
    flush_word_buffer();
    host_flush_display();  // the front end sees each window's text while it is current
    if (w != current_window_number) current_window = w;
    current = &windows[current_window];
    if (header.version == 6) {
        use_colours_of(*current);
        int height = 0, width = 0;
        if (host_query_font(current->font_number, &height, &width))
            host_set_font(current->font_number);
        host_set_text_style(current->text_style);
    } else {
        // Has to follow the change of current_window, since emit_style decides on fixed pitch by
        // it.
        emit_style();
    }
    load_window_flags();
    // Outside version 6, selecting a window other than 0 starts it at its home position each time,
    // while the lower window goes on where its cursor was left.
    if (header.version != 6 && current_window != 0)
        home_cursor(current_window);
    else
        place_host_cursor();
}

void op_split_window() { split_screen(machine.operands[0]); }

void op_set_window() {
    int w = window_number(machine.operands[0]);
    if (w >= 0) select_window(w);
}

// window_number is not used here because it would fold -2 into -1. Both must reach clear_window as
// they are; numbers from 8 up are ignored.
void op_erase_window() {
    int16_t w = int16_t(machine.operands[0]);
    if (w == current_window_number) w = int16_t(current_window);
    if (w < window_count) clear_window(w);
}

void op_erase_line() {
    flush_word_buffer();
    if (!cursor_line_inside()) return;
    // The operand is one more than the width to erase: 11 erases 10 units, and 1 gives 0, which
    // means the rest of the line. An operand of 0 wraps to 65535 and is cut down to the rest of
    // the line too.
    int n = zword(machine.operands[0] - 1);
    if (n == 0 || n > room_left()) n = room_left();
    int row = current->y_pos + current->y_cursor - 1;
    int column = current->x_pos + current->x_cursor - 1;
    host_erase_area(row, column, row + current_font_height - 1, column + n - 1);
}

void op_set_cursor() {
    flush_word_buffer();
    int y = int16_t(machine.operands[0]);
    int x = machine.operands[1];
    // Negative rows are commands rather than positions: -1 hides the cursor, -2 shows it, and
    // others do nothing.
    if (y < 0) {
        if (y == -1) host_hide_cursor();
        if (y == -2) host_show_cursor();
        return;
    }
    int w = 1;
    if (header.version == 6) {
        w = window_number(operand_or(2, zword(current_window_number)));
        if (w < 0) return;
    } else {
        // Outside version 6 the target is always the upper window, and the operands are character
        // cells. They become units counted from 1: row 3 with a font height of 8 is 2 * 8 + 1 =
        // 17.
        y = (y - 1) * header.font_height_units + 1;
        x = (x - 1) * header.font_width_units + 1;
    }
    ScreenWindow& window = windows[w];
    // A column inside either margin or beyond the window goes to the left edge. With x_size 80 and
    // a right margin of 5, column 75 is the last one accepted.
    if (x <= window.left_margin || x > window.x_size - window.right_margin)
        x = window.left_margin + 1;
    window.y_cursor = zword(y);
    window.x_cursor = zword(x);
    if (w == current_window) place_host_cursor();
}

void op_get_cursor() {
    flush_word_buffer();
    int y = current->y_cursor;
    int x = current->x_cursor;
    if (header.version != 6) {
        // The reverse of the conversion in op_set_cursor: unit 17 with a font height of 8 is row 3
        // again. A font size of 0 in the header counts as 1, so the division is defined.
        int fh = header.font_height_units ? header.font_height_units : 1;
        int fw = header.font_width_units ? header.font_width_units : 1;
        y = (y - 1) / fh + 1;
        x = (x - 1) / fw + 1;
    }
    zword table = machine.operands[0];
    store_word(table, zword(y));
    store_word(zword(table + 2), zword(x));
}

void op_set_text_style() {
    ScreenWindow& target = style_target();
    zword style = machine.operands[0];
    // Styles add up until 0 clears them: 2 followed by 4 leaves 6. No flush is needed, because
    // emit_style puts the change into the word buffer in its place among the text.
    target.text_style = style == 0 ? 0 : zword(target.text_style | style);
    emit_style();
}

void op_buffer_mode() {
    flush_word_buffer();
    ScreenWindow& target = style_target();
    if (machine.operands[0] != 0)
        target.attributes |= attribute_buffering;
    else
        target.attributes &= zword(~attribute_buffering);
    // The flags come from the current window, so outside version 6 a change made while the upper
    // window is selected shows only once window 0 is selected again.
    load_window_flags();
}

// A colour operand: -1 is the colour under the cursor, 0 the present colour, 1 the default.
static int resolve_colour(zword requested, int present, int fallback) {
    // The tests run in sequence, so a replaced value is tested again: a present colour of 1 still
    // ends up as the default.
    int colour = int16_t(requested) == -1 ? host_colour_under_cursor() : requested;
    if (colour == 0) colour = present;
    if (colour == 1) colour = fallback;
    return colour;
}

void op_set_colour() {
    flush_word_buffer();
    ScreenWindow& target = style_target();
    int fg = resolve_colour(machine.operands[0], foreground_of(target), header.default_foreground);
    int bg = resolve_colour(machine.operands[1], background_of(target), header.default_background);
    target.colour_data = zword(bg * 256 + fg);
    host_set_colour(fg, bg);
}

// Font 0 asks for the current font; a font that is not available is answered with 0 and
// changes nothing.
void op_set_font() {
    ScreenWindow& target = style_target();
    zword font = machine.operands[0];
    // For font 0 the host is not asked at all, which leaves current_font_height and
    // current_font_width as they are.
    bool available = font != 0 && host_query_font(font, &current_font_height, &current_font_width);
    // Stored before font_number changes, so the story gets the previous font: with font 1 in use,
    // a successful request for 4 answers 1.
    store_result(font == 0 || available ? target.font_number : 0);
    if (!available) return;
    target.font_number = font;
    target.font_size = zword(current_font_height * 256 + current_font_width);
    buffer_code(font_code, font & 0xFF);
}

// A table's next row starts below the last one at its first column. Below the foot of a
// scrolling window the window scrolls; in any other a row below the window is not shown.
static void next_table_row(zword column) {
    if (scrolling && !next_line_inside())
        scroll_up_a_line();
    else
        current->y_cursor = zword(current->y_cursor + current_font_height);
    // Printing the last row moved x_cursor along, so it is put back to the table's first column.
    current->x_cursor = column;
    place_host_cursor();
}

void op_print_table() {
    flush_word_buffer();
    zword address = machine.operands[0];
    zword width = machine.operands[1];
    zword height = operand_or(2, 1);
    zword skip = operand_or(3, 0);
    // Taken after the flush, so that text still waiting before the table counts towards its first
    // column.
    zword column = current->x_cursor;
    // A table lies in 64 KB of memory: rows past that much text are not printed.
    unsigned rows = std::min<unsigned>(height, 0x10000 / std::max<unsigned>(width, 1));
    for (unsigned row = 0; row < rows; ++row) {
        if (row > 0) next_table_row(column);
        for (unsigned i = 0; i < width; ++i) buffer_char(get_byte(address++));
        address = zword(address + skip);
        // Each row must leave the buffer before next_table_row moves the cursor, or its last word
        // would appear on the following row.
        flush_word_buffer();
    }
}

void op_sound_effect() {
    zword number = operand_or(0, 1);
    // Numbers below 3 are plain beeps and leave sound_routine and any sample alone. Without
    // operands the number is 1.
    if (number < 3) {
        host_beep(number);
        return;
    }
    // Cleared for each sample request, including stop; only a start sets it again, from its fourth
    // operand or to 0 if there is none.
    sound_routine = 0;
    if (header.version == 3 && sample_started) host_wait_sample();
    zword volume = operand_or(2, 0);
    switch (operand_or(1, 0)) {
        case 1: host_prepare_sample(number); break;
        case 2:
            // The third operand packs two values: 0x0308 passes 8 from the low byte and 3 from the
            // high byte.
            host_start_sample(number, volume & 0xFF, volume >> 8);
            sound_routine = operand_or(3, 0);
            sample_started = true;
            break;
        case 3: host_stop_sample(); break;
        case 4: host_finish_with_sample(); break;
        default: break;
    }
}

void op_move_window() {
    flush_before_moving();
    int w = window_number(machine.operands[0]);
    if (w < 0) return;
    windows[w].y_pos = machine.operands[1];
    windows[w].x_pos = machine.operands[2];
    if (w == current_window) place_host_cursor();
}

void op_window_size() {
    flush_word_buffer();
    int w = window_number(machine.operands[0]);
    if (w < 0) return;
    ScreenWindow& window = windows[w];
    window.y_size = machine.operands[1];
    window.x_size = machine.operands[2];
    // Shrinking a window may leave its cursor outside, in which case it goes home; otherwise it
    // stays where it was.
    if (window.y_cursor > window.y_size || window.x_cursor > window.x_size) home_cursor(w);
}

void op_window_style() {
    flush_word_buffer();
    int w = window_number(machine.operands[0]);
    if (w < 0) return;
    zword& attributes = windows[w].attributes;
    zword flags = machine.operands[1];
    // The third operand picks how the flags are applied: set, add, remove or toggle. Attributes 15
    // with flags 1 and operation 2 become 14. Other operations change nothing.
    switch (operand_or(2, 0)) {
        case 0: attributes = flags; break;
        case 1: attributes |= flags; break;
        case 2: attributes &= zword(~flags); break;
        case 3: attributes ^= flags; break;
        default: break;
    }
    if (w == current_window) load_window_flags();
}

void op_get_wind_prop() {
    flush_word_buffer();
    int w = window_number(machine.operands[0]);
    zword p = machine.operands[1];
    // A result is stored in every case; a bad window or a property from 16 up reads as 0.
    store_result(w >= 0 && p < window_property_count ? window_property(windows[w], p) : 0);
}

void op_put_wind_prop() {
    flush_word_buffer();
    int w = window_number(machine.operands[0]);
    zword p = machine.operands[1];
    if (w >= 0 && p < window_property_count) window_property(windows[w], p) = machine.operands[2];
}

void op_scroll_window() {
    flush_word_buffer();
    int w = window_number(machine.operands[0]);
    if (w < 0) return;
    ScreenWindow& window = windows[w];
    // The host scrolls with the colours set at that moment, so another window's colours are lent
    // to it and the current ones put back afterwards. The distance is signed.
    bool other_colours = w != current_window;
    if (other_colours) use_colours_of(window);
    host_scroll_area(window.y_pos, window.x_pos, window.y_pos + window.y_size - 1,
                     window.x_pos + window.x_size - 1, int16_t(machine.operands[1]));
    if (other_colours) use_colours_of(*current);
}

void op_set_margins() {
    flush_word_buffer();
    int w = window_number(operand_or(2, zword(current_window_number)));
    if (w < 0) return;
    ScreenWindow& window = windows[w];
    zword left = machine.operands[0];
    zword right = machine.operands[1];
    window.left_margin = left;
    window.right_margin = right;
    // The subtraction is done in int, so a right margin wider than the window gives a negative
    // limit instead of wrapping, and the cursor then goes to the left edge.
    if (window.x_cursor <= left || window.x_cursor > window.x_size - right) {
        window.x_cursor = zword(left + 1);
        if (w == current_window) place_host_cursor();
    }
}

// The cast keeps 65535 as -1, the value reset_window_flags also uses.
void op_mouse_window() { mouse_window = int16_t(machine.operands[0]); }

// A picture position: a missing or zero coordinate is the cursor's.
static void picture_position(int* row, int* column) {
    // Coordinates are relative to the current window and count from 1: y 3 in a window at y_pos 5
    // is screen row 7. Callers flush first, because the cursor may stand in for a coordinate.
    zword y = operand_or(1, 0);
    zword x = operand_or(2, 0);
    *row = current->y_pos + (y ? y : current->y_cursor) - 1;
    *column = current->x_pos + (x ? x : current->x_cursor) - 1;
}

void op_draw_picture() {
    flush_word_buffer();
    int row, column;
    picture_position(&row, &column);
    host_draw_picture(machine.operands[0], row, column);
}

void op_picture_data() {
    int height = 0, width = 0;
    bool exists = host_picture_size(machine.operands[0], &height, &width);
    zword table = machine.operands[1];
    // Height goes into the first word and width into the second. Both start at 0 and are written
    // even when the branch reports no picture.
    store_word(table, zword(height));
    store_word(zword(table + 2), zword(width));
    branch_on(exists);
}

void op_erase_picture() {
    flush_word_buffer();
    int row, column;
    picture_position(&row, &column);
    int height = 0, width = 0;
    host_picture_size(machine.operands[0], &height, &width);
    host_erase_area(row, column, row + height - 1, column + width - 1);
}

void op_picture_table() {}
