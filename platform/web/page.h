// page.h: the calls between the program and its page (web/page.js). The page draws what
// it is given and queues what the player does; these are the only ways across.
#pragma once

#include <cstdint>
#include <string>

namespace platform::web {

// What the page queues, in the order the player did it.
enum class EventKind : int {
    none = 0,
    character = 1,  // a: the character's code
    key = 2,        // a: the virtual key, b: the modifiers
    alt = 3,        // a: the letter typed with Alt
    control = 4,    // a: the letter typed with Ctrl
    tap = 5,        // a, b: the view's pixel
    size = 6,       // a, b: the grid's columns and rows that fit
    command = 7,    // a: the command of a bar button or a popup item
    button = 8,     // a: the control of the top dialog
    selection = 9,  // a: the list of the top dialog
    close = 10,     // the top dialog or message box was closed
    file = 11,      // a: 1 when chosen, text: the file's name
    open_story = 12,  // text: the path of a story the player dropped or linked
    paste = 13,     // text: UTF-8 for the command line
    scroll = 14,    // a: rows, positive towards older text
};

struct PageEvent {
    EventKind kind = EventKind::none;
    int a = 0, b = 0;
    std::string text;
};

// Waits until the page has an event or timeout_ms has passed (negative: no limit), letting
// the browser run meanwhile.
void page_wait(int timeout_ms);
// The next queued event, or one of kind none.
PageEvent page_next_event();

// One row of the grid: its characters and, per cell, colours and style bits (1 bold, 2 italic).
void page_row(int row, const char16_t* text, const uint32_t* foreground, const uint32_t* background,
              const uint8_t* style, int columns);
void page_grid(int columns, int rows, int upper_rows);
void page_caret(int row, int column, bool visible);
void page_compass(bool shown, int x, int y);
void page_bar(const std::string& json);
void page_title(const std::string& title);
void page_beep();
void page_announce(const std::string& text);
void page_dialog_open(const std::string& json);
void page_dialog_close();
std::string page_dialog_text(int control);
void page_dialog_set_text(int control, const std::string& text);
void page_dialog_set_items(int control, const std::string& json);
int page_dialog_selection(int control);
void page_dialog_select(int control, int index);
void page_file_dialog(bool open, const std::string& default_name, const std::string& folder);
void page_stored();  // the files changed: the page keeps them in the browser's storage

// A JSON string literal of UTF-8 text.
std::string json_string(const std::string& text);

}  // namespace platform::web
