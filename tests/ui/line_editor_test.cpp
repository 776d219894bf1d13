// line_editor_test.cpp: key and line input through the view, driven on the headless backend.
#include <chrono>
#include <thread>

#include "core/interpreter.h"
#include "core/story.h"
#include "core/undo.h"
#include "tests/ui/view_fixture.h"

using LineEditorTest = ViewTest;

// The prompt is printed by the test at row 3, so the echo has to continue from the cursor the view
// already has. The read returns 13, the code of Enter, and that key leaves no character in the
// line.
TEST_F(LineEditorTest, TypedCharactersAreEchoedAndEnterEndsTheLine) {
    view().SetCursor(3, 0, false);
    view().PutString(">");
    StartLine(40);
    Type("look");
    Type("\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "look");
    EXPECT_EQ(Row(3), ">look");
}

TEST_F(LineEditorTest, EchoIsDrawnAtOnceWhileOtherOutputWaitsForTheTimer) {
    view().PutString("> ");
    view().SetCursor(1, 0, false);
    view().PutString("story text");
    // The cursor goes back behind the prompt, so the echo lands at column 2 of row 0 rather than
    // after the story text.
    view().SetCursor(0, 2, false);
    StartLine(40);
    Type("go");
    // The typed cells are on the window, but the prompt's two cells are still blank there: the
    // echo draws its own characters and does not flush what was printed earlier.
    EXPECT_EQ(backend.DrawnRow(0), "  go");
    EXPECT_EQ(backend.DrawnRow(1), "");
    Type("\r");
    FinishRead();
    // Once the timer has fired and the window has painted, the held-back prompt and second row
    // appear beside the echo.
    backend.FireTimers();
    backend.PaintIfInvalid();
    EXPECT_EQ(backend.DrawnRow(0), "> go");
    EXPECT_EQ(backend.DrawnRow(1), "story text");
}

// The test prints "ta" itself and then hands the same text to the read. Had the read echoed its
// preload, the row would show "tatak". The backspace removes the "e" of "take", which leaves
// "tak".
TEST_F(LineEditorTest, PreloadedTextCountsAsTyped) {
    view().PutString("ta");
    StartLine(40, "ta");
    Type("ke\b\r");
    FinishRead();
    EXPECT_STREQ(line, "tak");
    EXPECT_EQ(Row(0), "tak");
}

// Three characters from column columns - 3 fill the row exactly. The cursor then rests at columns,
// one past the last cell, instead of wrapping. Backspace must step back to columns - 1 and blank
// that cell, not the one before it.
TEST_F(LineEditorTest, BackspacePastTheLastColumnBlanksTheLastCell) {
    view().SetCursor(0, columns - 3, false);
    StartLine(40);
    Type("abc");
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(column, columns);
    Type("\b");
    view().GetCursor(row, column);
    EXPECT_EQ(column, columns - 1);
    EXPECT_EQ(Row(0), std::string(columns - 3, ' ') + "ab");
    Type("\r");
    FinishRead();
    EXPECT_STREQ(line, "ab");
}

// Escape empties the line but does not end the read, so "up" is typed into the same read and is
// all that comes back.
TEST_F(LineEditorTest, EscapeErasesTheWholeLine) {
    StartLine(40);
    Type("north");
    Type("\x1b");
    EXPECT_EQ(Row(0), "");
    Type("up\r");
    FinishRead();
    EXPECT_STREQ(line, "up");
}

TEST_F(LineEditorTest, AShortcutSentWithClearFirstReplacesTheTypedText) {
    StartLine(40);
    Type("exam");
    // No Enter is typed here: the second argument makes the view send it after the text, and the
    // third erases "exam" first. Without the erasing the line would be "examLook".
    view().SendText("Look", true, true);
    WaitUntilBlocked();
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "Look");
    EXPECT_EQ(Row(0), "Look");
}

TEST_F(LineEditorTest, AHotKeyEndsTheLineAndTheLineIsKept) {
    StartLine(40);
    Type("wait");
    // The hot key's code is returned in place of 13, and the text typed so far stays in the buffer
    // and enters the history.
    view().QueueCode(1003);
    EXPECT_EQ(FinishRead(), 1003);
    EXPECT_STREQ(line, "wait");
    // The screen is not cleared and nothing is printed in between, so the second read starts at
    // column 4. The recalled "wait" therefore appears right behind the first one.
    StartLine(40);
    backend.PressKey(0x26);  // up recalls it
    WaitUntilBlocked();
    EXPECT_EQ(Row(0), "waitwait");
}

// With a limit of 3, "d" is refused with a beep and the read goes on. Backspace then frees one
// place, which "x" takes.
TEST_F(LineEditorTest, AFullLineRefusesMoreCharactersAndWaitsForItsEnd) {
    StartLine(3);
    Type("abcd");
    EXPECT_FALSE(reader_done) << "the line ended without a terminating key";
    EXPECT_EQ(backend.beeps, 1);
    EXPECT_EQ(Row(0), "abc");
    Type("\b");  // there is room again
    Type("x\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "abx");
}

TEST_F(LineEditorTest, UpRecallsTheLastLineAndFiveMoreLinesReuseItsEntry) {
    // Clearing the screen first puts each line at the start of row 0, so Row(0) shows just the
    // edited text. Waiting for the read to finish keeps two reads from overlapping.
    auto enter = [&](const std::string& text) {
        view().ClearScreen();
        StartLine(40);
        Type(text + "\r");
        FinishRead();
    };
    enter("first");
    view().ClearScreen();
    StartLine(40);
    backend.PressKey(0x26);
    WaitUntilBlocked();
    EXPECT_EQ(Row(0), "first");
    // Escape drops the recalled text before Enter, so "first" is not entered a second time.
    Type("\x1b\r");
    FinishRead();

    for (const char* text : {"l1", "l2", "l3", "l4", "l5"}) enter(text);
    view().ClearScreen();
    StartLine(40);
    std::string recalled;
    // Each press goes one entry further back and replaces the whole line: l5 on the first press,
    // l1 on the fifth. The wait lets the reader handle the key before the row is looked at.
    for (int i = 0; i < 5; ++i) {
        backend.PressKey(0x26);
        WaitUntilBlocked();
        recalled += Row(0) + " ";
    }
    EXPECT_EQ(recalled, "l5 l4 l3 l2 l1 ");
    backend.PressKey(0x28);  // down goes back the other way
    WaitUntilBlocked();
    EXPECT_EQ(Row(0), "l2");
}

// The read itself accepts all 100 characters; the cut happens in the history, so it shows up when
// the line is recalled and entered again.
TEST_F(LineEditorTest, AHistoryLineIsCutTo79Characters) {
    std::string longer(100, 'x');
    StartLine(200);
    Type(longer + "\r");
    FinishRead();
    StartLine(200);
    backend.PressKey(0x26);
    Type("\r");
    FinishRead();
    EXPECT_EQ(std::string(line), std::string(79, 'x'));
}

TEST_F(LineEditorTest, KeysGiveAKeyReadTheZMachineCodesAndThoseWithoutOneAreNotRead) {
    struct Case {
        int virtual_key;
        int code;
    };
    const Case cases[] = {
        {0x26, 129}, {0x28, 130}, {0x25, 131}, {0x27, 132},    // the cursor keys
        {0x70, 133}, {0x71, 134}, {0x7B, 144},                 // F1, F2, F12
        {0x60, 145}, {0x65, 150}, {0x69, 154},                 // the keypad's 0, 5 and 9
    };
    // A key read ends with its first key, so every case starts a new one. The timeout 0 means no
    // time limit, which is why the keys without a code leave it waiting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtual_key);
        StartRead([this] { return view().ReadKey(0); });
        // Home, End, Delete, Insert, Page Up and Page Down have no code: the read waits on.
        for (int key : {0x24, 0x23, 0x2E, 0x2D, 0x21, 0x22}) backend.PressKey(key);
        WaitUntilBlocked();
        EXPECT_FALSE(reader_done);
        backend.PressKey(c.virtual_key);
        EXPECT_EQ(FinishRead(), c.code);
    }
}

// Keys of the line editor, as the backends deliver them.
constexpr int vk_left = 0x25, vk_right = 0x27, vk_home = 0x24, vk_end = 0x23, vk_delete = 0x2E;

// Adds helpers that send keys with modifiers straight to the view. Each helper waits until the
// reader is blocked again, so every step of a script works on the result of the step before.
class CaretTest : public LineEditorTest {
protected:
    void Key(int virtual_key, intptr_t modifiers = 0) {
        view().OnMessage(platform::WM_KEYDOWN, virtual_key, modifiers);
        WaitUntilBlocked();
    }
    void Ctrl(char letter) {
        // Ctrl with a letter arrives as a control character: 'a' gives 1, 'u' gives 21. The letter
        // must be lower case for this to hold.
        view().OnMessage(platform::WM_CHAR, letter - 'a' + 1, 0);
        WaitUntilBlocked();
    }
    // Plays a script: letters are typed, and these stand for keys: < > left and right,
    // [ ] Home and End, { } Ctrl+Left and Ctrl+Right, ~ Delete, # Backspace, and ^ and a
    // letter Ctrl with that letter.
    void Play(const std::string& script) {
        for (size_t i = 0; i < script.size(); ++i) {
            switch (script[i]) {
            case '<': Key(vk_left); break;
            case '>': Key(vk_right); break;
            case '[': Key(vk_home); break;
            case ']': Key(vk_end); break;
            case '{': Key(vk_left, platform::key_ctrl); break;
            case '}': Key(vk_right, platform::key_ctrl); break;
            case '~': Key(vk_delete); break;
            case '#': Type("\b"); break;
            // The letter after ^ is consumed here, so a script must not end with ^. The characters
            // used as key symbols cannot be typed as text through a script.
            case '^': Ctrl(script[++i]); break;
            default: Type(std::string(1, script[i])); break;
            }
        }
    }
};

// In "take the lamp{{X}}Y" the caret goes from 13 to 9 to 5, X goes in before "the", and two word
// steps right reach "lamp" and then the end, where Y lands. In "take the lamp{^w" the caret stands
// before "lamp", so Ctrl+W removes "the " and keeps what follows.
TEST_F(CaretTest, KeysMoveTheCaretAndEditAtIt) {
    struct Case {
        const char* script;
        const char* line;
    } cases[] = {
        {"take lamp<<<<X[Y", "Ytake Xlamp"},
        {"nrth<<<o", "north"},
        {"north<<<~", "noth"},
        {"north<<<#", "nrth"},
        {"north[>>>]s", "norths"},
        {"go north^a^a^ex^ex", "go northxx"},
        {"take the lamp{{X}}Y", "take Xthe lampY"},
        {"take the lamp{^u", "lamp"},
        {"take the lamp{^k", "take the "},
        {"take the lamp{^w", "take lamp"},
        {"take the lamp  ^w", "take the "},
        {"ab<<<<#~[#", "b"},  // nothing before the start, nothing under the end
        {"ab>>>>~c", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        view().ClearScreen();
        view().PutString(">");
        StartLine(40);
        Play(c.script);
        std::string shown = std::string(">") + c.line;
        // Row() gives no trailing blanks, so they are cut from the expected text too: ">take the "
        // is compared as ">take the". The prompt ensures that a non-blank character is found. The
        // buffer check below still includes the blank.
        EXPECT_EQ(Row(0), shown.substr(0, shown.find_last_not_of(' ') + 1));
        Type("\r");
        EXPECT_EQ(FinishRead(), 13);
        EXPECT_STREQ(line, c.line);
    }
}

TEST_F(CaretTest, TheCaretIsShownOnItsCharacterAndTheLineEndsAtItsEnd) {
    view().PutString(">");
    StartLine(40);
    Play("look<<");
    backend.Pump();
    // The prompt takes column 0 and "look" columns 1 to 4, so two steps left from column 5 put the
    // caret on the second "o".
    EXPECT_EQ(backend.CaretX(), 3);
    Type("\r");
    FinishRead();
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(column, 5);  // the story's reply follows the whole line
}

// The prompt and columns - 1 characters fill row 0. Inserting A near the start pushes the last x
// down in front of "yz", and three backspaces at the end then empty row 1 again.
TEST_F(CaretTest, AnInsertInAWrappedLineMovesTheRestAcrossTheRowEnd) {
    view().PutString(">");
    StartLine(60);
    Type(std::string(columns - 1, 'x') + "yz");  // the row is full, "yz" goes on below
    EXPECT_EQ(Row(1), "yz");
    Play("[A");
    EXPECT_EQ(Row(0), ">A" + std::string(columns - 2, 'x'));
    EXPECT_EQ(Row(1), "xyz");
    Play("]###");
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(0), ">A" + std::string(columns - 2, 'x'));
    Type("\r");
    FinishRead();
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, columns);  // past the last column, as a printed full row leaves it
}

// The limit applies wherever the caret stands: X is refused with a beep and does not push "c" out
// of the line.
TEST_F(CaretTest, AFullLineRefusesAnInsertBeforeTheCaret) {
    StartLine(3);
    Play("abc<<X");
    EXPECT_EQ(backend.beeps, 1);
    Type("\r");
    FinishRead();
    EXPECT_STREQ(line, "abc");
}

TEST_F(CaretTest, PastedTextGoesInAtTheCaretOnOneLineAsCharactersOnly) {
    StartLine(60);
    Play("take<<<<");
    // Line breaks and a tab become blanks; a control character and one without a code are
    // left out, so nothing in the text acts as a key.
    std::string pasted = "the\r\nbrass\nlamp\x01\x1b\t\xe2\x86\x92";
    // The message carries the address of a std::string, which lives until the read has finished.
    // The pair \r\n becomes a single blank, and the tab gives the blank before "take".
    view().OnMessage(platform::WM_PASTE, 0, reinterpret_cast<intptr_t>(&pasted));
    WaitUntilBlocked();
    // Had a line break counted as Enter, the read would already be over.
    EXPECT_FALSE(reader_done);
    Type("\r");
    FinishRead();
    EXPECT_STREQ(line, "the brass lamp take");
}

// If the paste counted as a key, the read would return 'q'.
TEST_F(CaretTest, PasteIsNotAKeyForAKeyRead) {
    StartRead([this] { return view().ReadKey(0); });
    std::string pasted = "q";
    view().OnMessage(platform::WM_PASTE, 0, reinterpret_cast<intptr_t>(&pasted));
    Type("y");
    EXPECT_EQ(FinishRead(), 'y');
}

// Ctrl+A moves the caret in a line, but a key read ignores it and waits on. Ctrl+Left is not a
// word step here and gives 131, the same code as the plain left key.
TEST_F(CaretTest, ControlLettersMeanNothingToAKeyRead) {
    StartRead([this] { return view().ReadKey(0); });
    Ctrl('a');
    EXPECT_FALSE(reader_done);
    view().OnMessage(platform::WM_KEYDOWN, vk_left, platform::key_ctrl);
    EXPECT_EQ(FinishRead(), 131);  // the left key itself reaches the story
}

TEST_F(LineEditorTest, InALineTheCursorBlockAndFunctionKeysDoNothingAndKeypadDigitsAreTyped) {
    StartLine(40);
    // The line is still empty, so left, Home and Delete have nothing to work on, and F1 and F12
    // must neither end the line nor add to it.
    for (int key : {0x21, 0x25, 0x24, 0x2E, 0x70, 0x7B}) backend.PressKey(key);
    Type("n");
    backend.PressKey(0x67);  // keypad 7
    Type("\r");
    FinishRead();
    EXPECT_STREQ(line, "n7");
}

// The queue holds z, y, F1 and the hot key in that order. The key read takes only z; the line read
// then takes y, skips F1 and ends on the hot key's 1003.
TEST_F(LineEditorTest, KeysTypedWhileTheStoryIsBusyAreKeptForItsNextRead) {
    backend.Type("zy");
    backend.PressKey(0x70);
    backend.AltKey('u');
    StartRead([this] { return view().ReadKey(0); });
    EXPECT_EQ(FinishRead(), 'z');
    StartLine(40);
    EXPECT_EQ(FinishRead(), 1003) << "the hot key ends the line";
    EXPECT_STREQ(line, "y");
}

TEST_F(LineEditorTest, ATimedReadsIntervalRunsFromItsStartWhateverIsTyped) {
    auto start = std::chrono::steady_clock::now();
    // The timeout is counted in tenths of a second, so 6 is 600 ms. If each key restarted it, the
    // last keys, at about 700 ms, would push the end to about 1300 ms, beyond the 1100 ms allowed
    // below.
    StartRead([this] { return view().ReadLine(line, 40, 6); });
    for (int i = 0; i < 8 && !reader_done; ++i) {
        Type("a");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(FinishRead(), 0) << "the time ran out while keys came";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1100));
    // About six keys fit into the interval; asking for four leaves room for a slow machine. The
    // text typed before the timeout stays in the buffer.
    EXPECT_GE(std::string(line).size(), 4u);
}

TEST_F(LineEditorTest, AKeyReadWithATimeoutReturnsZeroWhenNothingIsTyped) {
    auto start = std::chrono::steady_clock::now();
    StartRead([this] { return view().ReadKey(5); });
    EXPECT_EQ(FinishRead(), 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The interval is 500 ms; the lower bound leaves a little room for timer precision.
    EXPECT_GE(elapsed, std::chrono::milliseconds(450));
}

TEST_F(LineEditorTest, TwoQuickKeysAreBothReadAndTheLeftoverSignalDoesNotEndTheNextRead) {
    StartLine(40);
    // The codes are queued back to back without waiting for the reader, so it may take both on one
    // wake-up and leave the second signal set.
    view().QueueCode('a');
    view().QueueCode('\r');
    FinishRead();
    EXPECT_STREQ(line, "a");
    StartRead([this] { return view().ReadKey(2); });
    EXPECT_EQ(FinishRead(), 0);  // a timeout, not a stale wake-up taken as a key

    // Two codes queued before a read: it takes both without waiting, so the signal is surely
    // left over. A timed read that wakes on it finds nothing and waits on for the key.
    view().QueueCode('b');
    view().QueueCode('\r');
    StartLine(40);
    FinishRead();
    EXPECT_STREQ(line, "b");
    // The limit is a full minute, so a 0 here would come from the leftover signal and not from the
    // time running out.
    StartRead([this] { return view().ReadKey(600); });
    Type("y");
    EXPECT_EQ(FinishRead(), 'y');
}

TEST_F(LineEditorTest, AFullRingRefusesCharactersWithABeepButNeverTheKeysThatEndAnInput) {
    // Nothing takes codes yet: the ring holds 255 codes, its last 16 only for Enter and the
    // hot keys.
    view().SendText(std::string(239, 'a').c_str(), false, false);
    EXPECT_EQ(backend.beeps, 0);
    view().SendText("bc", true, false);
    EXPECT_EQ(backend.beeps, 2);
    view().QueueCode(1005);
    EXPECT_EQ(backend.beeps, 2);
    // The limit of 250 is above 239, so it is the Enter that ends the line. The hot key stays
    // queued for the key read that follows.
    StartLine(250);
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_EQ(std::string(line), std::string(239, 'a'));
    StartRead([this] { return view().ReadKey(0); });
    EXPECT_EQ(FinishRead(), 1005);
}

// Loads a real story, because completion takes its words from the story's dictionary. The view
// fixture is set up first and torn down last, so it exists for as long as the story is loaded.
class CompletionTest : public LineEditorTest {
protected:
    void SetUp() override {
        LineEditorTest::SetUp();
        reset_globals();
        // TELLMOOR_STORIES must expand to a string literal, since it is joined with the file name
        // at compile time.
        user_options.story_path = TELLMOOR_STORIES "/lantern.z5";
        load_story();
    }
    void TearDown() override {
        free_story();
        LineEditorTest::TearDown();
    }
};

TEST_F(CompletionTest, TabCompletesTheLastWordFromTheDictionary) {
    StartLine(40);
    Type("take lant\t");
    EXPECT_EQ(Row(0), "take lantern");
    Type(" and la\t");  // lamp and lantern share nothing after "la"
    Type("\r");
    FinishRead();
    EXPECT_STREQ(line, "take lantern and la");
}

TEST_F(CompletionTest, TabCompletesTheWordBeforeTheCaretAndNotInsideOne) {
    StartLine(40);
    Type("take lant lamp");
    // The text is 14 characters long; five steps left put the caret at 9, directly behind "lant".
    // The completion inserts "ern" there and moves " lamp" along.
    for (int i = 0; i < 5; ++i) view().OnMessage(platform::WM_KEYDOWN, 0x25, 0);
    WaitUntilBlocked();
    Type("\t");
    EXPECT_EQ(Row(0), "take lantern lamp");
    view().OnMessage(platform::WM_KEYDOWN, 0x24, 0);  // home: inside the word "take"
    WaitUntilBlocked();
    // One step right from Home leaves the caret between "t" and "a", where Tab must change
    // nothing.
    view().OnMessage(platform::WM_KEYDOWN, 0x27, 0);
    Type("\t\r");
    FinishRead();
    EXPECT_STREQ(line, "take lantern lamp");
}

// "lantern" has seven letters and the limit is 6, so the completion is cut to what fits, and Enter
// still ends the line normally.
TEST_F(CompletionTest, CompletionStopsAtTheMaximumLength) {
    StartLine(6);
    Type("lant\t");
    EXPECT_EQ(Row(0), "lanter");
    Type("\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "lanter");
}
