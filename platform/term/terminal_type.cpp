// terminal_type.cpp: the terminal's description read through terminfo. Kept apart from the
// drawing: terminfo's header defines macros with the names of its capabilities.
#include "platform/term/terminal_type.h"

#include <curses.h>
#include <term.h>

namespace platform::term {

bool shows_full_screen(const char* terminal_type, std::string& reason) {
    if (!terminal_type || !*terminal_type) {
        reason = "TERM is not set";
        return false;
    }
    int status = 0;
    if (setupterm(terminal_type, -1, &status) != OK) {
        reason = std::string("TERM=") + terminal_type + " is not known";
        return false;
    }
    const char* moves_cursor = tigetstr("cup");
    bool addressable = moves_cursor && moves_cursor != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressable) reason = std::string("TERM=") + terminal_type + " cannot move the cursor";
    return addressable;
}

}  // namespace platform::term
