// resources.h: the program's resources as data: command numbers, menus 128 and 131 with their
// tool buttons and tool tips, the accelerator table, dialogs 100 and 140 and the compass.
// The front end and the backends read them; nothing here has behaviour. Both bars have the
// Options popup; the story's bar keeps its Macro popup second.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace resources {

// Command numbers.
enum Command : int {
    // The framework's own.
    command_new = 57600,
    command_open = 57601,
    command_close = 57602,  // "Exit Tellmoor"
    command_save = 57603,
    command_exit = 57665,   // Ctrl+Q
    command_about = 57664,
    command_undo_edit = 57643,
    command_cut = 57635,
    command_copy = 57634,
    command_paste = 57637,
    // Options (menu 128).
    command_small_font = 32780,
    command_terminal_font = 32781,
    command_bold_font = 32782,
    command_text_styles = 32783,
    command_colours = 32784,
    command_expand_abbreviations = 32785,
    command_tandy_bit = 32786,
    command_ignore_errors = 32787,
    command_resume = 32788,
    // The story's commands (menu 131 and its tool buttons).
    command_show_compass = 32794,
    command_quit_story = 32795,
    command_save_game = 32796,
    command_restore_game = 32797,
    command_drop = 32804,
    command_take = 32805,
    command_look = 32806,
    command_inventory = 32807,
    command_examine = 32819,
    command_undo_turn = 32821,
    command_go_to = 32822,
    command_open_object = 32823,
    command_edit_macros = 32824,
    command_new_game = 32825,
    // The Help popup.
    command_help_keys = 32830,
    command_help_mouse = 32831,
    // Macro i of the Macro popup is command first_macro_command + i.
    first_macro_command = 1000,
};

constexpr int idle_menu = 128;
constexpr int story_menu = 131;

// Menu 128 or 131 fresh from the resources, with its tool buttons and tool tips.
platform::CommandBar command_bar(int menu);

// The Help popup's texts, shown in message boxes: what the keys and the mouse do.
extern const char* const help_keys_text;
extern const char* const help_mouse_text;

// What the view shows while no story runs.
constexpr int welcome_line_count = 6;
extern const char* const welcome_lines[welcome_line_count];

// Accelerator table 128: Ctrl and a letter.
struct Accelerator {
    char letter;  // lower case
    int command;
};
extern const std::vector<Accelerator> accelerators;

// Dialog 100, the About box, and the control that its initialisation fills.
extern const platform::DialogTemplate about_dialog;
constexpr int about_story_text = 1001;
extern const char* const version_line;  // "Tellmoor Version 0.1b"

// Dialog 140, the Macros dialog.
extern const platform::DialogTemplate macro_dialog;
enum MacroControl : int {
    macro_list = 1003,
    macro_add = 1013,
    macro_delete = 1014,
    macro_name = 1007,
    macro_action = 1005,
};

// Dialog 150, asked when the player leaves a game whose position is not kept.
extern const platform::DialogTemplate leave_dialog;
constexpr int leave_save = 1020;  // Leave is OK, and Cancel stays

// The compass picture: drawn at view pixel (180, 20), 49 x 49 pixels. On a display of
// character cells of 8 x 16 pixels it covers columns 22 to 28 of rows 1 to 3, and it is drawn
// as these three rows of seven characters.
constexpr int compass_x = 180, compass_y = 20, compass_bitmap = 130;
// Beside the story's screen the picture stands at the right edge, 2 pixels from it, with a
// blank cell before it: the width that it takes there.
constexpr int compass_size = 49, compass_margin = 2;
constexpr int compass_room(int cell_width) { return cell_width + compass_size + compass_margin; }
extern const char* const compass_cells[3];

}  // namespace resources
