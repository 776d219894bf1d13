// resources.cpp: the menus, tool bars, accelerators, dialogs and compass picture.
#include "resources/resources.h"

namespace resources {

using platform::Control;
using platform::ControlKind;
using platform::MenuItem;

// Builds the two command bars on request and defines the fixed texts, shortcuts, dialogs and
// compass rows as constants. A bar is assembled from popups and tool buttons that carry command
// numbers, and the option popup comes from one function so that both bars offer the same commands.
// Shortcuts lead to command numbers as well, while dialog controls have numbers of their own. The
// vector and the dialogs may be set up at run time, so another file's static initialiser must not
// count on them being filled.
static const MenuItem separator{};

// The option commands, in both bars.
static platform::Popup options_popup() {
    return {"Options",
            {{command_small_font, "Use Small Font"},
             {command_terminal_font, "Use Terminal Font"},
             {command_bold_font, "Use Bold Font"}, separator,
             {command_text_styles, "Use Text Styles"}, {command_colours, "Use Colors"}, separator,
             {command_expand_abbreviations, "Expand Abbreviations"}, separator,
             {command_tandy_bit, "Set Tandy Bit"}, separator,
             {command_ignore_errors, "Ignore Runtime Errors"}, separator,
             {command_resume, "Resume Where I Left Off"}},
            "Options"};
}

// Idle only: while a story runs, Alt+H is the interpreter's own help.
static platform::Popup help_popup() {
    return {"Help", {{command_help_keys, "Keys"}, {command_help_mouse, "Mouse"}, separator,
                     {command_about, "About"}}, "Help"};
}

platform::CommandBar command_bar(int menu) {
    // The Macro popup ends at its separator here: the macros' own items, numbered from
    // first_macro_command (macro 3 is 1003), are not part of this data.
    if (menu == story_menu) {
        return {story_menu,
                {{"File",
                  {{command_close, "Exit Tellmoor"}, separator,
                   {command_about, "About Tellmoor"}, separator,
                   {command_new_game, "New Game"}, {command_quit_story, "Quit Story File"}, separator,
                   {command_save_game, "Save Game"}, {command_restore_game, "Restore Game"},
                   separator,
                   {command_undo_turn, "Undo Last Turn"}, separator,
                   {command_show_compass, "Show Compass"}},
                  "File"},
                 {"Macro", {{command_edit_macros, "Edit Macros"}, separator}, ""},
                 options_popup()},
                {{command_look, "Look", "LOOK"},
                 {command_take, "Take", "TAKE"},
                 {command_drop, "Drop", "DROP"},
                 {command_inventory, "Inventory", "INVENTORY"},
                 {command_go_to, "Go To", "Go To"},
                 {command_open_object, "Open", "Open"}}};
    }
    // Any number but story_menu ends here, and the bar carries idle_menu, not the argument:
    // command_bar(5) gives bar 128.
    return {idle_menu,
            {{"File", {{command_open, "Open Story File"}, {command_close, "Exit Tellmoor"}}, "File"},
             options_popup(),
             help_popup()},
            {{command_about, "About", "About"}}};
}

// Adjacent literals join into one string, so a line without its \n would run into the next. The
// text is kept by hand: a changed letter in the accelerators below must be changed here too.
const char* const help_keys_text =
    "Enter: ends the command\n"
    "Left, Right: move in the command; Ctrl+Left, Ctrl+Right: by words\n"
    "Home, End (Ctrl+A, Ctrl+E): to its start or end\n"
    "Backspace, Delete: erase before or under the caret\n"
    "Ctrl+U, Ctrl+K: erase to the start or to the end; Ctrl+W: the word before\n"
    "Escape: erases the command\n"
    "Up, Down: the last five commands\n"
    "Tab: completes the word from the story's dictionary\n"
    "Page Up, Page Down (Shift too), the wheel: read what scrolled off\n"
    "A paste: goes into the command, as one line\n"
    "F10: the command bar; Alt+F, Alt+M, Alt+O: its popups (idle, Alt+H too)\n"
    "While a story waits: Alt+U undo, Alt+X quit, Alt+N new game,\n"
    "  Alt+R recording, Alt+P playback, Alt+S seed, Alt+D debugging, Alt+H help\n"
    "Ctrl+O: Open Story File; Ctrl+Q: ends Tellmoor";

// The verbs named here are the labels of the story bar's tool buttons, so renaming a button means
// editing this text.
const char* const help_mouse_text =
    "A click on a word types it and a blank; a click on nothing ends the command.\n"
    "Look, Take, Drop, Go To and Open type a verb, and a clicked word then\n"
    "completes the command (on nothing: Look, Take all, Drop all, Open Door).\n"
    "Inventory types Inventory and Enter.\n"
    "The compass (File > Show Compass) types a direction and Enter.\n"
    "The wheel reads what scrolled off; a click returns to the newest text.\n"
    "In the window a drag selects text, Ctrl+C copies it, a middle click pastes;\n"
    "at a terminal, Shift and a drag select with the terminal's own mouse.";

// The header fixes the count at six, blank lines included. A seventh line would not compile, but a
// missing one would leave a null pointer at the end.
const char* const welcome_lines[welcome_line_count] = {
    "Tellmoor plays interactive fiction: story files of the Z-machine.",
    "",
    "To open a story: Ctrl+O, or File > Open Story File,",
    "or start Tellmoor with it: tellmoor STORY",
    "",
    "Help > Keys and Help > Mouse show what the keys and the mouse do.",
};

// Ctrl+N gives command_new, not the story's command_new_game, and Ctrl+Q gives command_exit while
// the menu's Exit Tellmoor gives command_close, so a handler has to know both numbers of each
// pair.
const std::vector<Accelerator> accelerators = {
    {'n', command_new},   {'o', command_open},      {'s', command_save},
    {'q', command_exit},  {'z', command_undo_edit}, {'x', command_cut},
    {'c', command_copy},  {'v', command_paste},
};

const char* const version_line = "Tellmoor Version 0.1b";

// Controls give kind, number, text, then left, top, width and height. The OK button is centred: 47
// + 41 leaves 47 of the 135 on its right. Labels with fixed text share the number 0, so only
// about_story_text can be found by its number.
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

// Save has a number of its own, so dialog_ok here means leaving without saving. The buttons are 38
// wide with gaps of 4: 7 to 45, 49 to 87, 91 to 129.
const platform::DialogTemplate leave_dialog = {
    150, "Tellmoor", 135, 40,
    {{ControlKind::label, 0, "Leave the game? It is not saved.", 7, 7, 121, 10},
     {ControlKind::button, leave_save, "Save", 7, 22, 38, 11, true},
     {ControlKind::button, platform::dialog_ok, "Leave", 49, 22, 38, 11},
     {ControlKind::button, platform::dialog_cancel, "Cancel", 91, 22, 38, 11}}};

// The blanks hold the columns: N, + and S all stand at index 3, which is column 25 when the
// picture starts at column 22.
const char* const compass_cells[3] = {
    "NW N NE",
    "W -+- E",
    "SW S SE",
};

}  // namespace resources
