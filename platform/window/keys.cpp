// keys.cpp: the translation of the window's keys.
#include "platform/window/keys.h"

#include <QList>

#include "platform/platform.h"

namespace platform::window {

namespace {

// The characters that the editing keys type.
int editing_character(int key) {
    switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    default: return 0;
    }
}

// The platform's virtual keys of the cursor block.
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
    default: return 0;
    }
}

}  // namespace

WindowKey translate_key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    bool alt = modifiers & Qt::AltModifier;
    bool control = modifiers & Qt::ControlModifier;
    bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if (letter && alt && !control) return {WindowKey::alt_letter, 0, 'a' + (key - Qt::Key_A)};
    if (letter && control && !alt) return {WindowKey::control_letter, 0, 'a' + (key - Qt::Key_A)};
    if (alt || control) return {};
    if (key == Qt::Key_F10) return {WindowKey::f10};
    if (int code = editing_character(key)) return {WindowKey::view_message, WM_CHAR, code};
    if (int virtual_code = virtual_key(key)) return {WindowKey::view_message, WM_KEYDOWN, virtual_code};
    // One character, beyond ASCII too (the view gives it the story's code); no control codes.
    QList<uint> characters = text.toUcs4();
    if (characters.size() != 1) return {};
    uint c = characters.front();
    if (c < 32 || c == 127 || (c >= 128 && c < 160)) return {};
    return {WindowKey::view_message, WM_CHAR, int(c)};
}

}  // namespace platform::window
