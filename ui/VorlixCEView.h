// VorlixCEView.h: the text view: a grid of character cells with one attribute byte each, the
// input queue that the user-interface thread fills, and the line editor that the interpreter
// thread reads through.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_view.h"
#include "platform/platform.h"
#include "platform/sync.h"
#include "resources/resources.h"
#include "ui/Scrollback.h"

// Private window messages of the view.
enum : unsigned {
    UM_CREATE_CARET = platform::WM_USER + 1,
    UM_PLACE_CARET = platform::WM_USER + 2,
    UM_SHOW_CARET = platform::WM_USER + 3,
    UM_TAKE_FOCUS = platform::WM_USER + 4,
    UM_DRAW_CELL = platform::WM_USER + 5,  // wparam, lparam: the row and column of an echo
};

// Keys that have no Z-machine code: the line editor may act on them, a story never reads them.
enum : int {
    key_home = 0x10000, key_end, key_delete, key_insert, key_page_up, key_page_down,
};
constexpr bool is_key_without_code(int code) { return code >= key_home && code <= key_page_down; }

constexpr int default_colour = 0;  // the display's own colours

// Told about rows before they leave the grid; the batch front end prints them.
class GridListener {
public:
    virtual ~GridListener() = default;
    virtual void BeforeScroll(int top, int left, int bottom, int right, int count) = 0;
    virtual void BeforeErase(int top, int left, int bottom, int right) = 0;
    virtual void BeforeWrite() = 0;
    // The text written since BeforeWrite ends at the cursor.
    virtual void AfterWrite() {}
    virtual void InputEnded() = 0;
};

class CVorlixCEView final : public platform::ViewWindow, public HostView {
public:
    CVorlixCEView();
    ~CVorlixCEView() override;

    // HostView
    void PrepareGrid() override;
    void ReleaseGrid() override;
    int GetColumns() const override { return m_columns; }
    int GetRows() const override { return m_rows; }
    void ClearScreen() override;
    void EraseArea(int top, int left, int bottom, int right) override;
    void ScrollArea(int top, int left, int bottom, int right, int count) override;
    void GetCursor(int& row, int& column) const override;
    void SetCursor(int row, int column, bool move_caret) override;
    void SetCaretVisible(bool visible) override;
    void PutChar(int code, bool move_caret) override;
    void PutString(const char* text) override;
    void SetStyle(int style) override;
    void SetColours(int foreground, int background) override;
    int ReadKey(int timeout) override;
    int ReadLine(char* buffer, int max, int timeout) override;
    void KeepForNextRead(int code) override { m_keptCode = code; }
    void RegainFocus() override;
    void KeepScreen(std::vector<uint8_t>& out) override;            // ViewScreen.cpp
    bool PutBackScreen(const uint8_t* data, size_t size, int lower_top) override;  // ViewScreen.cpp
    bool InputClosed() const override { return m_inputClosed; }
    void TypeAgain(const char* text) override { SendText(text, false, true); }

    void PlaceCaret();

    // The input queue: producers on the user-interface thread.
    void QueueCode(int code);
    void SendText(const char* text, bool append_return, bool clear_first);
    void SendCodes(const int* codes, int count);
    // Pasted UTF-8 text, typed into the line being read as characters only, on one line.
    void OnPaste(const std::string& text);
    // Ends the running story at its next wait for input (end of the input, program exit).
    void CloseInput();
    bool IsWaitingForInput() const { return m_waitingForInput; }
    // A story's grid exists: what is typed, tapped or chosen now is queued for its next read.
    bool AcceptsInput() const { return m_acceptsInput; }
    // The interpreter waits for input and nothing is queued.
    bool IsBlockedForInput() const { return m_blockedForInput && m_keyRead == m_keyWrite; }

    // Painting and window messages, user-interface thread.
    void OnDraw(platform::DeviceContext& dc) override;
    // User-interface thread: the display options of user_options, shown at once.
    void ApplyDisplayOptions();
    intptr_t OnMessage(unsigned message, intptr_t wparam, intptr_t lparam) override;

    // Taps, the command shortcuts, the compass and the hot keys (user-interface thread).
    void OnLButtonDown(int x, int y);
    // The commands of the view: the tool buttons, the story's menu items that type text and
    // queue hot keys. False when the command is not one of them.
    bool OnViewCommand(int command);
    // Alt and a letter: the hot key that the help text names for it.
    void OnSysChar(int letter);
    // The compass cell's direction at a point of the compass's own geometry, where its picture
    // stands at (180, 20) as on the handheld's screen; nullptr outside it and at its centre.
    static const char* CompassText(int x, int y);
    // A point of the view in the compass's own geometry.
    void ToCompassGeometry(int& x, int& y) const;
    // The compass picture's left edge in the view.
    int CompassLeft() const { return m_compassLeft; }
    // User-interface thread: the compass was shown or hidden; the story's screen takes or
    // gives back its columns at the next wait for input.
    void CompassShownOrHidden();
    // The word of ASCII letters under a point of the grid; empty on blanks or off the grid.
    // Takes the grid's lock: a wait for input may resize the grid.
    std::string WordAt(int x, int y);

    // The scrollback (user-interface thread): the rows that scrolled off the lower window,
    // shown in its place while the screen is scrolled back, with a notice on the last row.
    platform::ScrollState GetScrollState() override;
    void ScrollTo(int first_visible) override;
    std::string TextBetween(int row1, int column1, int row2, int column2) override;
    // Rows towards older text (negative: towards the newest).
    void ScrollBy(int rows);
    bool IsScrolledBack();

    // Resizing (a window or terminal that changes its size): the user-interface thread
    // records the client area's new size; the interpreter thread gives the grid that size at
    // its next wait for input, keeping the rows above lower_top from the top and the rows
    // from lower_top on from the bottom; the lower window's rows that no longer fit go to the
    // scrollback. At another width the lower window's text is wrapped again, as paragraphs,
    // with the scrollback's (RewrapLowerWindow).
    void OnSize(int width, int height);
    bool SizeChanged() const { return m_sizeChanged; }
    void ResizeGrid(int lower_top) override;

    // The grid as it stands, for the batch front end and tests: callers keep the grid still.
    char16_t CellChar(int row, int column) const { return RowCells(row)[column]; }
    const char16_t* RowCells(int row) const { return &m_chars[m_rowStart[row]]; }
    CellAttribute CellAttr(int row, int column) const { return m_attrs[m_rowStart[row] + column]; }
    bool HasGrid() const { return m_chars != nullptr; }
    // The grid's rows of characters, read under its lock: from any thread, while the story runs.
    std::vector<std::u16string> GridText();
    void SetGridListener(GridListener* listener) { m_listener = listener; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    int CurrentColour() const { return m_colour; }
    int CurrentStyle() const { return m_style; }

    std::atomic<int> m_shortcutKind{0};

private:
    int TakeInput(platform::Deadline deadline);
    // Interpreter thread: the story is about to wait; text it wrote since the last repaint
    // is drawn now rather than at the next tick of the timer.
    void ShowPendingOutput() override;
    void DropUnreadInput();
    void StoreCode(int code);
    void StoreCell(int code, int attribute);
    void DrawCell(int row, int column);
    void SelectStyleFont(platform::DeviceContext& dc, int style, bool force);
    void ApplyColour(platform::DeviceContext& dc, int colour);
    int AdjustStyle(int style) const;
    void TakeDisplayOptions();
    void MeasureCell(platform::DeviceContext& dc);
    void PaintWelcome(platform::DeviceContext& dc);  // Welcome.cpp
    void PaintCells(platform::DeviceContext& dc, int top, int left, int bottom, int right);
    void OnTimer();
    void OnChar(int code);
    bool OnKeyDown(int virtual_key);
    void OnSetFocus();
    void OnKillFocus();

    // The scrollback (ScrollbackView.cpp); under m_gridLock unless said otherwise.
    void ResetScrollback();
    void KeepScrolledRows(int top, int count);
    void KeepRows(int top, int count);
    bool OnScrollKey(int virtual_key);  // user-interface thread
    bool ReturnToBottom();  // user-interface thread; false when already there
    int ScrollbackRows();
    void ShownRow(int row, char16_t* chars, CellAttribute* attrs);
    void PaintShownRows(platform::DeviceContext& dc);
    void PaintRow(platform::DeviceContext& dc, int row, const char16_t* chars,
                  const CellAttribute* attrs, int left, int right);
    Scrollback m_scrollback;
    int m_scrolledBack = 0;  // rows back from the newest
    int m_scrollColumns = 0;  // the width that m_scrolledBack counts rows at
    // The upper window's rows as the story drew them before a width change left it blank:
    // put back if the width comes back to theirs before the story draws there again.
    struct UpperRows {
        int columns = 0, rows = 0;
        std::vector<char16_t> chars;
        std::vector<CellAttribute> attrs;
    } m_upperKept;
    bool m_caretBehindScrollback = false;  // user-interface thread: hidden while scrolled back
    int m_lowerTop = 0;      // the lower window's top row, as its last scroll showed it

    // The line editor (LineEditor.cpp).
    // The line being edited: its text in the caller's buffer and the caret's index in it.
    struct EditedLine {
        char* text;
        int length;
        int max;
        int caret;
    };
    EditedLine* m_editedLine = nullptr;  // interpreter thread: the line that a read edits
    bool OnEditingChar(int code);
    bool OnEditingKey(int virtual_key, intptr_t modifiers);
    void EditLine(EditedLine& line, int code);
    int CellOffset(const EditedLine& line, int index) const;
    int LineStart(const EditedLine& line) const;
    void CursorTo(const EditedLine& line, int start, int index);
    void EchoFrom(EditedLine& line, int start, int index, int erased_cells);
    void MoveCaret(EditedLine& line, int index);
    void InsertChar(EditedLine& line, int code);
    void InsertText(EditedLine& line, const char* text);
    void EraseChars(EditedLine& line, int from, int to);
    void RecallHistory(EditedLine& line, int code);
    void CompleteWord(EditedLine& line);

    int m_cellWidth = 0, m_cellHeight = 0;
    int m_columns = 0, m_rows = 0;
    int m_cursorRow = 0, m_cursorColumn = 0;
    std::unique_ptr<char16_t[]> m_chars;
    std::unique_ptr<CellAttribute[]> m_attrs;
    // Where each row's cells start in m_chars and m_attrs: a scroll of whole rows turns this
    // order instead of moving the cells.
    std::vector<size_t> m_rowStart;
    char16_t* CharRow(int row) { return &m_chars[m_rowStart[row]]; }
    CellAttribute* AttrRow(int row) { return &m_attrs[m_rowStart[row]]; }
    void BlankCells(int row, int left, int right, CellAttribute blank);
    void StartCells();
    int ColumnsBesideCompass(int width);
    void SetRows(int columns, int rows);
    // The cells into new arrays of columns x rows, as ResizeGrid describes.
    void MoveCells(std::unique_ptr<char16_t[]> chars, std::unique_ptr<CellAttribute[]> attrs,
                   int columns, int rows, int lower_top);
    void CopyRow(int from, char16_t* chars, CellAttribute* attrs, int to, int columns);
    void MoveLowerWindow(char16_t* chars, CellAttribute* attrs, int columns, int rows, int lower_top);
    void RewrapLowerWindow(char16_t* chars, CellAttribute* attrs, int columns, int rows, int lower_top);
    void UpperWindowAtNewWidth(char16_t* chars, CellAttribute* attrs, int columns, int rows, int lower_top);
    void BlankRun(int cell, int count);
    int m_style = 0;
    int m_colour = default_colour;
    platform::FontHandle m_font = 0;
    int m_useStyles = 0, m_baseStyle = 0, m_fontHeight = 0, m_fontWidth = 0;
    int m_useColours = 1;
    bool m_caretWanted = false;
    bool m_caretSynced = true;
    std::atomic<bool> m_dirty{true};
    bool m_timerStarted = false;

    // Input queue: a ring of codes; only the interpreter thread moves m_keyRead. It holds a
    // whole line of the longest a story reads, with its Enter, and keeps its last
    // queue_reserve slots for codes that end an input.
    static constexpr int queue_size = 256;
    static constexpr int queue_reserve = 16;
    int32_t m_keyQueue[queue_size] = {};
    std::atomic<int> m_keyRead{0};
    std::atomic<int> m_keyWrite{0};
    platform::CriticalSection m_keyLock;
    platform::CriticalSection m_gridLock;
    platform::AutoResetEvent m_inputEvent;
    std::atomic<bool> m_waitingForInput{false};
    std::atomic<bool> m_blockedForInput{false};
    std::atomic<bool> m_readingLine{false};
    std::atomic<bool> m_inputClosed{false};
    std::atomic<bool> m_acceptsInput{false};
    int m_keptCode = 0;  // interpreter thread: given to the next read before the queue

    // The compass picture: 49 pixels square, 2 from the right edge, 20 from the top.
    static constexpr int compass_picture_size = resources::compass_size, compass_picture_top = 20;
    static constexpr int handheld_picture_left = 180, handheld_picture_top = 20;
    static constexpr int columns_stories_assume = 80;
    std::atomic<int> m_compassLeft{handheld_picture_left};
    // The option as the grid follows it: set when the grid is prepared and when the option
    // changes, read when the grid is resized.
    std::atomic<bool> m_compassShown{false};
    std::atomic<bool> m_compassStands{false};  // shown, and with room beside the story's screen

    std::atomic<bool> m_sizeChanged{false};
    std::atomic<int> m_newWidth{0}, m_newHeight{0};  // client pixels

    GridListener* m_listener = nullptr;
};
