// status.cpp: the status line of versions 1 to 3: the location on the left, and the score and
// moves or the time of day on the right, laid out for wide and narrow screens.
#include "core/status.h"

#include <algorithm>

#include "core/machine.h"
#include "core/output.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host.h"

constexpr int reverse_fixed_style = 9;
constexpr int short_form_columns = 55;
constexpr zbyte config_time_game = 0x02;

static void print_time(zword hours, zword minutes, bool short_form) {
    int hour = (hours + 11) % 12 + 1;
    pad_to(short_form ? 15 : 20);
    print_cstring("Time: ");
    if (hour < 10) buffer_char(' ');
    print_number(zword(hour));
    buffer_char(':');
    if (minutes < 10) buffer_char('0');
    print_number(minutes);
    buffer_char(' ');
    buffer_char(hours < 12 ? 'a' : 'p');
    buffer_char('m');
}

static void print_score(zword score, zword moves, bool short_form) {
    pad_to(short_form ? 15 : 30);
    print_cstring(short_form ? "S: " : "Score: ");
    print_number(score);
    pad_to(short_form ? 8 : 14);
    print_cstring(short_form ? "M: " : "Moves: ");
    print_number(moves);
}

void show_status() {
    zword location = get_word(header.global_table);
    zword first = get_word(zword(header.global_table + 2));
    zword second = get_word(zword(header.global_table + 4));
    select_window(7);
    buffer_code(style_code, reverse_fixed_style);
    bool short_form = header.screen_cols < short_form_columns;
    buffer_char(' ');
    print_object_name(location);
    if (header.config_flags & config_time_game)
        print_time(first, second, short_form);
    else
        print_score(first, second, short_form);
    pad_to(0);
    select_window(0);
}

void pad_to(int n) {
    flush_word_buffer();
    static const char blank_run[] = "                                                                ";
    constexpr int run_length = int(sizeof blank_run) - 1;
    int blank_width = host_char_width(' ');
    // The blanks fit the room left, so no piece of them breaks the line.
    for (int blanks = room_left() / blank_width - n; blanks > 0; blanks -= run_length) {
        int piece = std::min(blanks, run_length);
        screen_put_word(blank_run + run_length - piece, piece * blank_width);
    }
}

void op_show_status() {
    if (header.version <= 3) show_status();
}
