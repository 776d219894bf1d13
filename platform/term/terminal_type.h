// terminal_type.h: what the terminal's description says it can do, asked before curses starts.
#pragma once

#include <string>

namespace platform::term {

// Whether a terminal of the type (TERM) can show the full screen: its description is known and
// it can move the cursor anywhere. Otherwise false, with the reason.
bool shows_full_screen(const char* terminal_type, std::string& reason);

}  // namespace platform::term
