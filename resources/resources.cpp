// resources.cpp: the menus, tool bars, accelerators, dialogs and compass picture.
#include "resources/resources.h"

namespace resources {

using platform::Control;
using platform::ControlKind;
using platform::MenuItem;

// Returns a complete menu bar by value on request, and keeps the accelerators, dialogs and compass
// rows as constant tables that callers read directly. Menu entries, tool buttons and accelerators
// carry only command numbers, so carrying out a command is left to the code that receives the
// number. The default-constructed item here stands for a dividing line between groups of entries.
static const MenuItem separator{};

// Any number other than story_menu yields the idle bar, so an unknown menu is not reported as an
// error.
platform::CommandBar command_bar(int menu) {
    if (menu == story_menu) {
        return {story_menu,
                {{"File",
                  {{command_close, "Exit Tellmoor"}, separator,
                   {command_about, "About Tellmoor"}, separator,
                   {command_quit_story, "Quit Story File"}, separator,
                   {command_save_game, "Save Game"}, {command_restore_game, "Restore Game"},
                   separator,
                   {command_undo_turn, "Undo Last Turn"}, separator,
                   {command_show_compass, "Show Compass"}},
                  "File"},
                 {"Macro", {{command_edit_macros, "Edit Macros"}, separator}, ""}},
                {{command_look, "Look", "LOOK"},
                 {command_take, "Take", "TAKE"},
                 {command_drop, "Drop", "DROP"},
                 {command_inventory, "Inventory", "INVENTORY"},
                 {command_go_to, "Go To", "Go To"},
                 {command_open_object, "Open", "Open"}}};
    }
    // About sits in the Help menu and on a tool button under one number, so both lead to the same
    // command.
    return {idle_menu,
            {{"File", {{command_open, "Open Story File"}, {command_close, "Exit Tellmoor"}}, "File"},
             {"Options",
              {{command_small_font, "Use Small Font"},
               {command_terminal_font, "Use Terminal Font"},
               {command_bold_font, "Use Bold Font"}, separator,
               {command_text_styles, "Use Text Styles"}, {command_colours, "Use Colors"}, separator,
               {command_expand_abbreviations, "Expand Abbreviations"}, separator,
               {command_tandy_bit, "Set Tandy Bit"}, separator,
               {command_ignore_errors, "Ignore Runtime Errors"}},
              "Options"},
             {"Help", {{command_about, "About"}}, "Help"}},
            {{command_about, "About", "About"}}};
}

// Ctrl+Q sends command_exit (57665) while the Exit entry of the menus sends command_close (57602),
// so both numbers have to be handled. Likewise Ctrl+Z is the edit undo, not the story's
// command_undo_turn.
const std::vector<Accelerator> accelerators = {
    {'n', command_new},   {'o', command_open},      {'s', command_save},
    {'q', command_exit},  {'z', command_undo_edit}, {'x', command_cut},
    {'c', command_copy},  {'v', command_paste},
};

const char* const version_line = "Tellmoor Version 0.1b";

// The button is centred: it starts at 47 and is 41 wide, which leaves 135 - 88 = 47 on its right.
const platform::DialogTemplate about_dialog = {
    100, "About Tellmoor", 135, 94,
    {{ControlKind::label, 0, version_line, 7, 7, 121, 17},
     {ControlKind::label, about_story_text, "", 28, 23, 100, 36},
     {ControlKind::label, 0, "A player of interactive fiction for the Z-machine, versions 1 to 8.",
      7, 63, 121, 24},
     {ControlKind::button, platform::dialog_ok, "OK", 47, 80, 41, 11, true}}};

const platform::DialogTemplate macro_dialog = {
    140, "Macros", 107, 91,
    {{ControlKind::list, macro_list, "", 7, 7, 48, 40},
     {ControlKind::button, macro_add, "Add", 59, 7, 41, 11},
     {ControlKind::button, macro_delete, "Delete", 59, 19, 41, 11},
     {ControlKind::label, 0, "Name:", 7, 48, 23, 8},
     {ControlKind::edit, macro_name, "", 35, 48, 53, 12},
     {ControlKind::label, 0, "Action:", 7, 64, 24, 8},
     {ControlKind::edit, macro_action, "", 34, 62, 66, 12},
     {ControlKind::button, platform::dialog_ok, "OK", 7, 75, 41, 9, true},
     {ControlKind::button, platform::dialog_cancel, "Cancel", 61, 75, 40, 9}}};

// The spaces matter: they keep N, + and S at index 3 of their rows, which is display column 22 + 3
// = 25.
const char* const compass_cells[3] = {
    "NW N NE",
    "W -+- E",
    "SW S SE",
};

}  // namespace resources
