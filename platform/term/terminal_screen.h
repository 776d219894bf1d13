// terminal_screen.h: everything that the terminal backend says to curses: the terminal's
// modes, reading keys, the mouse's reports, and drawing the view's text, the compass, the command
// bar, popups, tool tips and dialog boxes. User-interface thread only.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/term/colours.h"
#include "platform/term/dialog_box.h"
#include "platform/term/menu_bar.h"

namespace platform::term {

// The escape sequence that sets the window title on a terminal of the type, or nothing for a
// terminal that is not known to take it; control characters of the title are left out.
std::string title_sequence(std::string_view terminal_type, std::string_view title);

struct RawKey {
    bool function_key;  // a curses key code, else a character
    unsigned code;
    std::string name;  // of a key code beyond curses' own
};

class TerminalScreen {
public:
    // Takes over the terminal on the two streams: its modes, the mouse and the colours.
    bool Open(std::FILE* in, std::FILE* out, std::string& error);
    // Gives the terminal back as it was.
    void Close();
    bool IsOpen() const { return m_open; }

    int Rows() const;
    int Columns() const;

    // Input, without waiting: a key read already (a resize is a key too). A mouse report
    // comes as the characters of its control sequence.
    std::optional<RawKey> ReadKey();
    // Whether the sequences of keys are read as their keys (as they are unless turned off),
    // or character by character, as inside pasted text.
    void DecodeKeys(bool on);

    void Clear();
    // The view's characters in its colours and font, clipped to the rows above the bar.
    void DrawViewText(int row, int column, std::u16string_view text, Colour text_colour, Colour back_colour,
                      bool bold, bool italic);
    // A picture given as rows of characters, drawn over the view so that it stands out from
    // the text; the cells it covers are kept until the screen is cleared.
    void DrawPicture(int row, int column, const char* const* rows, int count);
    const CellRect& PictureCells() const { return m_picture; }
    void DrawBar(const std::vector<BarSlot>& slots, const MenuBar& menu);
    // What marks a cut in a text: an ellipsis where the terminal shows one.
    wchar_t Ellipsis() const { return m_ellipsis; }
    void DrawPopup(const Popup& popup, const PopupBox& box, int selected, const std::vector<bool>& checks);
    // Returns the cells that the tip covers.
    CellRect DrawToolTip(int row, int column, const std::string& text);
    void DrawDialog(const DialogBox& box, int top, int left);
    void DrawNotice(const std::string& text);
    // The terminal's cursor at a cell, or hidden.
    void PlaceCursor(bool visible, int row = 0, int column = 0);
    void Refresh();

    // Drawing since the last Refresh outside of a whole composition (the echo of a key).
    bool Touched() const { return m_touched; }

    void Beep();
    void SetTitle(const std::string& title);

private:
    void DefineCommonKeys();
    void ReportMouse(bool on);
    void BracketPaste(bool on);
    int Pair(int foreground, int background);
    void Box(int top, int left, int rows, int columns);
    void Rule(int row, int left, int columns);
    void Put(int row, int column, std::wstring_view text, unsigned long attributes, int pair = 0,
             int right = -1);

    bool m_open = false;
    void* m_screen = nullptr;  // curses' SCREEN
    std::FILE* m_out = nullptr;
    bool m_mouse = false;  // the terminal reports the mouse as xterm does
    ColourDepth m_depth = ColourDepth::monochrome;
    bool m_defaultColours = false;  // the terminal's own colours are colour -1
    bool m_italic = false;     // the terminal has an italic mode
    wchar_t m_checkMark = L'*';
    wchar_t m_ellipsis = L'.';
    // The lines of boxes: box-drawing characters where the locale has them, else ASCII.
    struct Frame {
        wchar_t across, down, top_left, top_right, bottom_left, bottom_right, left_tee, right_tee;
    };
    Frame m_frame{L'-', L'|', L'+', L'+', L'+', L'+', L'+', L'+'};
    std::map<std::pair<int, int>, int> m_pairs;
    int m_nextPair = 1;
    CellRect m_picture{0, 0, 0, 0};
    bool m_touched = false;
};

}  // namespace platform::term
