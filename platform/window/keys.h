// keys.h: what a key pressed in the window means: a message for the view (the printable
// characters, Enter, Backspace, Tab and Escape as characters, Ctrl and a letter that no
// accelerator takes as its control code, the cursor block, the function keys and the keypad's
// digits as virtual keys with the modifiers held), an accelerator (Ctrl and a letter), Alt and
// a letter (a popup or a hot key), F10 (the bar's first popup), copy and paste, a bigger or
// smaller text, or nothing.
#pragma once

#include <QString>
#include <Qt>

namespace platform::window {

struct WindowKey {
    enum Kind { none, view_message, control_letter, alt_letter, f10, copy, paste, zoom_in, zoom_out, zoom_reset };
    Kind kind = none;
    unsigned message = 0;  // of view_message: WM_CHAR or WM_KEYDOWN
    int value = 0;         // the character code, the virtual key, or the letter in lower case
    int modifiers = 0;     // of WM_KEYDOWN: key_shift, key_ctrl and key_alt
    bool operator==(const WindowKey&) const = default;
};

WindowKey translate_key(int key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace platform::window
