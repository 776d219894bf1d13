// keys.h: what a key pressed in the window means: a message for the view (the printable
// characters, Enter, Backspace, Tab and Escape as characters, the cursor block as
// virtual keys, as the terminal maps them), an accelerator (Ctrl and a letter), Alt and a
// letter (a popup or a hot key), F10 (the bar's first popup), or nothing.
#pragma once

#include <QString>
#include <Qt>

namespace platform::window {

struct WindowKey {
    enum Kind { none, view_message, control_letter, alt_letter, f10 };
    Kind kind = none;
    unsigned message = 0;  // of view_message: WM_CHAR or WM_KEYDOWN
    int value = 0;         // the character code, the virtual key, or the letter in lower case
    bool operator==(const WindowKey&) const = default;
};

WindowKey translate_key(int key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace platform::window
