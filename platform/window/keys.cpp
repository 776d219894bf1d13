// keys.cpp: the translation of the window's keys.
#include "platform/window/keys.h"

#include <QList>
#include <algorithm>

#include "platform/platform.h"
#include "resources/resources.h"

namespace platform::window {

namespace {

// The characters that the editing keys type.
int editing_character(int key) {
    // The result 0 stands for any other key, which lets translate_key test and use the code in one
    // step.
    switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    default: return 0;
    }
}

// The platform's virtual keys of the cursor block and the function keys.
int virtual_key(int key) {
    switch (key) {
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: break;
    }
    // Both ranges run in step, so F5 gives vk_f1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk_f1 + (key - Qt::Key_F1);
    return 0;
}

int platform_modifiers(bool shift, bool control, bool alt) {
    return (shift ? int(key_shift) : 0) | (control ? int(key_ctrl) : 0) | (alt ? int(key_alt) : 0);
}

bool is_accelerator(char letter) {
    return std::any_of(resources::accelerators.begin(), resources::accelerators.end(),
                       [letter](const resources::Accelerator& accelerator) { return accelerator.letter == letter; });
}

// Ctrl and a key, Alt not held.
WindowKey control_key(int key, bool shift) {
    // On many keyboards plus is Shift and the equals key, so the equals key zooms in without Shift
    // as well.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) return {WindowKey::zoom_in};
    if (key == Qt::Key_Minus) return {WindowKey::zoom_out};
    if (key == Qt::Key_0) return {WindowKey::zoom_reset};
    if (key < Qt::Key_A || key > Qt::Key_Z) return {};
    char letter = char('a' + (key - Qt::Key_A));
    // Copy and paste are tested before Shift and before the accelerators: Ctrl+Shift+C copies too,
    // and a table entry for c or v would not be reached.
    if (letter == 'c') return {WindowKey::copy};
    if (letter == 'v') return {WindowKey::paste};
    if (shift) return {};
    if (is_accelerator(letter)) return {WindowKey::control_letter, 0, letter};
    // The remaining letters become control characters, a giving 1 and z giving 26; Ctrl+H gives 8,
    // the same as Backspace.
    return {WindowKey::view_message, WM_CHAR, letter - 'a' + 1};
}

}  // namespace

WindowKey translate_key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    bool shift = modifiers & Qt::ShiftModifier;
    bool alt = modifiers & Qt::AltModifier;
    bool control = modifiers & Qt::ControlModifier;
    // F10 and Shift+Insert must be caught before virtual_key, which has codes for both keys.
    if (key == Qt::Key_F10 && !(shift || alt || control)) return {WindowKey::f10};
    if (key == Qt::Key_Insert && shift && !(alt || control)) return {WindowKey::paste};
    // These keys go to the view whatever modifiers are held, so the test stands before those for
    // Ctrl and Alt, and the modifiers travel with the message.
    if (int virtual_code = virtual_key(key))
        return {WindowKey::view_message, WM_KEYDOWN, virtual_code, platform_modifiers(shift, control, alt)};
    if (control && !alt) return control_key(key, shift);
    bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    // The letter comes from the key, not the text, so it is lower case even with Shift held.
    if (letter && alt && !control) return {WindowKey::alt_letter, 0, 'a' + (key - Qt::Key_A)};
    if (alt || control) return {};
    // The text of these keys is a control code, which the last test would reject.
    if (int code = editing_character(key)) return {WindowKey::view_message, WM_CHAR, code};
    // A 7 on the keypad becomes vk_numpad0 + 7, while the 7 of the main row goes on to be sent as
    // a character.
    if ((modifiers & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
        return {WindowKey::view_message, WM_KEYDOWN, vk_numpad0 + (key - Qt::Key_0)};
    // One character, beyond ASCII too (the view gives it the story's code); no control codes.
    QList<uint> characters = text.toUcs4();
    // Counted in whole code points, so a surrogate pair is one character. A key without text, such
    // as Shift alone, gives nothing.
    if (characters.size() != 1) return {};
    uint c = characters.front();
    if (c < 32 || c == 127 || (c >= 128 && c < 160)) return {};
    return {WindowKey::view_message, WM_CHAR, int(c)};
}

}  // namespace platform::window
