// window_test.cpp: Tellmoor in its window on Qt's offscreen platform, used as a person uses
// it: a story opened from the File menu, keys typed, a tool button and a word clicked, the
// compass clicked (also at a pixel ratio of 2), a check mark that follows its option, the
// About box, a macro made and chosen, a game saved and restored, and a resize; and the
// translation of keys, cells and dialog units that those rest on.
#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QClipboard>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <tuple>

#include "app/command_line.h"
#include "core/machine.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/window/fonts.h"
#include "platform/window/keys.h"
#include "platform/window/template_dialog.h"
#include "platform/window/view_widget.h"
#include "platform/window/window_dc.h"
#include "resources/resources.h"
#include "tests/window/window_session.h"

using namespace platform::window;
using namespace resources;

namespace {

// Checks the window at three depths. Translation and drawing are tested by calling the functions
// directly; the widget's events are tested against a RecordingView, which takes the front end's
// place and keeps what the backend hands it; and whole games are played through a WindowSession,
// with a story thread behind the grid. A session test alternates actions and waits: it waits for
// the prompt, types or clicks, then waits for the answer before it reads the screen, a picture, an
// option or a file. The backend is global, so a test has only one session or recording view alive
// at a time.
QString label_text(QWidget* dialog, int control) {
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("control%1").arg(control));
    return label ? label->text() : QString();
}

// Takes the first button whose text matches exactly. QFAIL leaves only this helper, so the
// caller's next line still runs; inside a dialog callback, a dialog left open in this way is
// closed by the session once the callback returns.
void click_button(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return QTest::mouseClick(button, Qt::LeftButton);
    QFAIL(qPrintable("no button " + text));
}

// The share of dark pixels in a logical rectangle of a picture.
double dark_share(const QImage& picture, QRect logical) {
    qreal ratio = picture.devicePixelRatio();
    // QImage::pixel counts device pixels, so the logical rectangle is scaled first: at a ratio of
    // 2, (10, 20) with size 49 x 49 becomes (20, 40) with size 98 x 98. The bottom and right of a
    // QRect are inside it, hence the <= in the loops. The rectangle must not be empty, as its area
    // is the divisor.
    QRect pixels(int(logical.x() * ratio), int(logical.y() * ratio), int(logical.width() * ratio),
                 int(logical.height() * ratio));
    int dark = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) dark += qGray(picture.pixel(x, y)) < 128;
    return double(dark) / (pixels.width() * pixels.height());
}

// A text drawn in a font at the second of three rows of cells, on white, at the screen's pixel ratio.
QImage drawn_alone(FontTable& fonts, const platform::LogFont& font, const char16_t* text, int length) {
    platform::FontHandle handle = fonts.Create(font);
    const FontFace& face = fonts.FaceOf(handle);
    qreal ratio = qApp->devicePixelRatio();
    // One cell wider than the text, with a blank row above and below it, so that ink which leaves
    // its cell lands in the picture and can be counted. With a cell height of 20 the picture has
    // 60 logical rows and the text belongs in rows 20 to 39.
    QImage image(QSize(face.cell_width * (length + 1), face.cell_height * 3) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        // The inner scope ends the drawing before the font is deleted and the image returned.
        PainterDC dc(image, fonts, ratio, {});
        dc.SelectFont(handle);
        dc.TextOut(0, face.cell_height, text, length);
    }
    fonts.Delete(handle);
    return image;
}

// The pixels that are not white in a band of device rows (to the picture's end when last is -1).
int inked(const QImage& picture, int first_row, int last_row, int left = 0, int right = -1) {
    // Both limits are inclusive and -1 stands for the last row or column. Every pixel that differs
    // from pure white counts, so the faint edge pixels of a smoothed letter count as well, unlike
    // in dark_share.
    if (last_row < 0) last_row = picture.height() - 1;
    if (right < 0) right = picture.width() - 1;
    int count = 0;
    for (int y = first_row; y <= last_row; ++y)
        for (int x = left; x <= right; ++x) count += QColor(picture.pixel(x, y)) != QColor(Qt::white);
    return count;
}

// A view that records what the window gives it, in place of the front end's.
class RecordingView final : public platform::ViewWindow {
public:
    using Message = std::tuple<unsigned, intptr_t, intptr_t>;
    // The backend has to be the global one before the view is attached, and a test shows the
    // window only after this, so the first size message is recorded too. The destructor undoes the
    // two steps in reverse order.
    RecordingView() {
        platform::set_backend(&backend);
        backend.AttachView(this);
    }
    ~RecordingView() override {
        backend.AttachView(nullptr);
        platform::set_backend(nullptr);
    }
    void OnDraw(platform::DeviceContext&) override {}
    intptr_t OnMessage(unsigned message, intptr_t wparam, intptr_t lparam) override {
        // A paste carries the address of a string, so the text is copied at once and kept in a
        // list of its own. Everything else is stored as its three numbers, which the tests compare
        // directly.
        if (message == platform::WM_PASTE) pasted << QString::fromStdString(*reinterpret_cast<const std::string*>(lparam));
        else messages << Message{message, wparam, lparam};
        return 1;
    }
    platform::ScrollState GetScrollState() override { return scroll; }
    // Records the request and also moves the stored state, so that the next GetScrollState agrees
    // with what was asked for.
    void ScrollTo(int first_visible) override { scrolled_to << (scroll.first_visible = first_visible); }
    // Answers with the range it was asked for in place of text, so a copy test can read from the
    // clipboard which cells were requested: rows 1 to 4, from column 2 to column 6, give
    // "1,2-4,6".
    std::string TextBetween(int row1, int column1, int row2, int column2) override {
        return QStringLiteral("%1,%2-%3,%4").arg(row1).arg(column1).arg(row2).arg(column2).toStdString();
    }
    QList<Message> Sizes() const {
        QList<Message> sizes;
        for (const Message& message : messages)
            if (std::get<0>(message) == platform::WM_SIZE) sizes << message;
        return sizes;
    }

    WindowBackend backend;
    QList<Message> messages;
    QStringList pasted;
    QList<int> scrolled_to;
    platform::ScrollState scroll;
};

// Sends a wheel event to the middle of the widget. The angle is in eighths of a degree, so the
// usual notch of 15 degrees is 120; positive values turn the wheel away from the user.
void turn_wheel(QWidget& widget, int eighths_of_a_degree) {
    QPointF middle(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent wheel(middle, widget.mapToGlobal(middle), QPoint(), QPoint(0, eighths_of_a_degree), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    // The option lines take effect under this section heading, so each test that gives options
    // passes them through here.
    static QString Settings(const QString& lines) { return QStringLiteral("[Defaults]\n") + lines; }

private slots:
    void keys_data();
    void keys();
    void virtualKeys_data();
    void virtualKeys();
    void tellmoorHandsTheWindowItsStoryAndOptions_data();
    void tellmoorHandsTheWindowItsStoryAndOptions();
    void cellsAreWholePixelsAtLeastAsWideAsAGlyph();
    void charactersOfTheFontShowInOneCell();
    void lettersStayInsideTheirCells();
    void coloursAreDrawnInTrueColour();
    void dialogUnitsArePlacedByTheFont();

    void aStoryIsOpenedThroughTheFileMenu();
    void keysTypedEditTheLine();
    void aToolButtonThenAClickOnAWordMakeTheCommand();
    void theCompassIsClickedAtItsCoordinates();
    void aCheckMarkFollowsItsOption();
    void theAboutBoxWithAndWithoutAStory();
    void aMacroIsAddedInTheDialogAndChosenFromThePopup();
    void aGameIsSavedAndRestoredThroughTheFileDialog();
    void aWindowClosedMidGameOpensAgainOnTheSameScreen();
    void aResizeWhileAStoryRunsRelaysTheGrid();
    void theStorysColoursAreItsOwn();
    void italicIsNotBold();
    void theSmallFontKeepsWholeLetters();
    void functionKeysReachTheStoryAsTheirCodes();
    void aSentenceIsCopiedAndPastedIntoTheCommandLine();
    void theWheelBringsTheOpeningTextBack();
    void aDragSelectsWhatCtrlCCopiesAndAClickTaps();
    void theClipboardIsPastedInOneMessage();
    void theWheelAndTheScrollBarScrollBack();
    void ctrlPlusAndMinusChangeTheViewsSizeInCells();
    void biggerTextReachesTheStoryAndTheSettings();
    void zoomedTextIsWrappedAgainAsParagraphs();
    void aWideWindowKeepsTheTextAHundredColumnsWide_data();
    void aWideWindowKeepsTheTextAHundredColumnsWide();
};

// The meaning of value depends on kind: the character for WM_CHAR, the virtual key code for
// WM_KEYDOWN, and the plain letter for the Ctrl and Alt accelerators. For the kinds that send the
// view nothing, message is 0.
void WindowTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("value");
    using K = WindowKey;
    const int none = Qt::NoModifier, alt = Qt::AltModifier, control = Qt::ControlModifier, shift = Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << int(K::view_message) << int(platform::WM_CHAR) << int('a');
    QTest::newRow("capital") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << int(K::view_message)
                             << int(platform::WM_CHAR) << int('A');
    QTest::newRow("blank") << int(Qt::Key_Space) << none << " " << int(K::view_message) << int(platform::WM_CHAR) << 32;
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "\r" << int(K::view_message) << int(platform::WM_CHAR) << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << int(K::view_message)
                                  << int(platform::WM_CHAR) << 13;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b" << int(K::view_message) << int(platform::WM_CHAR) << 8;
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t" << int(K::view_message) << int(platform::WM_CHAR) << 9;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b" << int(K::view_message) << int(platform::WM_CHAR) << 27;
    QTest::newRow("up") << int(Qt::Key_Up) << none << "" << int(K::view_message) << int(platform::WM_KEYDOWN) << 0x26;
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << "" << int(K::view_message) << int(platform::WM_KEYDOWN) << 0x2E;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << none << "" << int(K::view_message) << int(platform::WM_KEYDOWN) << 0x22;
    QTest::newRow("beyond ascii") << int(Qt::Key_Eacute) << none << "\u00e9" << int(K::view_message)
                                  << int(platform::WM_CHAR) << 0xE9;
    // With an unknown key only the text can decide, and the character's code is passed on as it
    // is.
    QTest::newRow("euro") << int(Qt::Key_unknown) << none << "\u20ac" << int(K::view_message) << int(platform::WM_CHAR) << 0x20AC;
    // QString holds this character as two 16-bit units, and they must arrive as the single code
    // 0x1F600, not as two messages.
    QTest::newRow("beyond the plane") << int(Qt::Key_unknown) << none << "\U0001F600" << int(K::view_message)
                                      << int(platform::WM_CHAR) << 0x1F600;
    // A control code with no known key behind it gives nothing, although the same text "\x01"
    // together with Ctrl and the A key reaches the view further down.
    QTest::newRow("control code") << int(Qt::Key_unknown) << none << "\x01" << int(K::none) << 0 << 0;
    QTest::newRow("delete code") << int(Qt::Key_unknown) << none << "\x7f" << int(K::none) << 0 << 0;
    // The key arrives with the text "\x0f", yet the value expected is the letter itself, so an
    // accelerator is looked up by 'o' and not by a control code.
    QTest::newRow("ctrl o") << int(Qt::Key_O) << control << "\x0f" << int(K::control_letter) << 0 << int('o');
    QTest::newRow("alt x") << int(Qt::Key_X) << alt << "x" << int(K::alt_letter) << 0 << int('x');
    QTest::newRow("ctrl alt x") << int(Qt::Key_X) << (control | alt) << "" << int(K::none) << 0 << 0;
    QTest::newRow("alt digit") << int(Qt::Key_1) << alt << "1" << int(K::none) << 0 << 0;
    QTest::newRow("f10") << int(Qt::Key_F10) << none << "" << int(K::f10) << 0 << 0;
    // Control letters that no accelerator takes are the line editor's.
    QTest::newRow("ctrl a") << int(Qt::Key_A) << control << "\x01" << int(K::view_message) << int(platform::WM_CHAR) << 1;
    // The value is the letter's place in the alphabet: e is the fifth letter and gives 5, as w,
    // the twenty-third, gives 23.
    QTest::newRow("ctrl e") << int(Qt::Key_E) << control << "\x05" << int(K::view_message) << int(platform::WM_CHAR) << 5;
    QTest::newRow("ctrl k") << int(Qt::Key_K) << control << "\x0b" << int(K::view_message) << int(platform::WM_CHAR) << 11;
    QTest::newRow("ctrl u") << int(Qt::Key_U) << control << "\x15" << int(K::view_message) << int(platform::WM_CHAR) << 21;
    QTest::newRow("ctrl w") << int(Qt::Key_W) << control << "\x17" << int(K::view_message) << int(platform::WM_CHAR) << 23;
    QTest::newRow("ctrl shift w") << int(Qt::Key_W) << (control | shift) << "" << int(K::none) << 0 << 0;
    QTest::newRow("ctrl c") << int(Qt::Key_C) << control << "\x03" << int(K::copy) << 0 << 0;
    QTest::newRow("ctrl shift c") << int(Qt::Key_C) << (control | shift) << "" << int(K::copy) << 0 << 0;
    QTest::newRow("ctrl v") << int(Qt::Key_V) << control << "\x16" << int(K::paste) << 0 << 0;
    QTest::newRow("shift insert") << int(Qt::Key_Insert) << shift << "" << int(K::paste) << 0 << 0;
    // On many keyboards the plus sign needs Shift, so Shift is allowed here, and the next row
    // takes the same key without Shift, where it types an equals sign.
    QTest::newRow("ctrl plus") << int(Qt::Key_Plus) << (control | shift) << "+" << int(K::zoom_in) << 0 << 0;
    QTest::newRow("ctrl equals") << int(Qt::Key_Equal) << control << "=" << int(K::zoom_in) << 0 << 0;
    QTest::newRow("ctrl keypad plus") << int(Qt::Key_Plus) << (control | keypad) << "+" << int(K::zoom_in) << 0 << 0;
    QTest::newRow("ctrl minus") << int(Qt::Key_Minus) << control << "-" << int(K::zoom_out) << 0 << 0;
    QTest::newRow("ctrl 0") << int(Qt::Key_0) << control << "0" << int(K::zoom_reset) << 0 << 0;
}

// The keys that reach the view as virtual keys, with the modifiers held.
void WindowTest::virtualKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("held");
    const int none = Qt::NoModifier, control = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("home") << int(Qt::Key_Home) << none << 0x24 << 0;
    QTest::newRow("ctrl left") << int(Qt::Key_Left) << control << 0x25 << int(platform::key_ctrl);
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << control << 0x27 << int(platform::key_ctrl);
    QTest::newRow("shift page up") << int(Qt::Key_PageUp) << shift << 0x21 << int(platform::key_shift);
    QTest::newRow("shift page down") << int(Qt::Key_PageDown) << shift << 0x22 << int(platform::key_shift);
    QTest::newRow("alt up") << int(Qt::Key_Up) << alt << 0x26 << int(platform::key_alt);
    // The keypad modifier only tells where a key sits, so it does not show up in held.
    QTest::newRow("keypad end") << int(Qt::Key_End) << keypad << 0x23 << 0;
    QTest::newRow("insert") << int(Qt::Key_Insert) << none << 0x2D << 0;
    QTest::newRow("f1") << int(Qt::Key_F1) << none << int(platform::vk_f1) << 0;
    QTest::newRow("f2") << int(Qt::Key_F2) << none << int(platform::vk_f1) + 1 << 0;
    // Function keys count up from vk_f1, so F10 is vk_f1 + 9. Only with a modifier does F10 come
    // this way; pressed alone it is a kind of its own, as the table of keys() has it.
    QTest::newRow("shift f10") << int(Qt::Key_F10) << shift << int(platform::vk_f1) + 9 << int(platform::key_shift);
    QTest::newRow("f12") << int(Qt::Key_F12) << none << int(platform::vk_f1) + 11 << 0;
    QTest::newRow("ctrl f5") << int(Qt::Key_F5) << control << int(platform::vk_f1) + 4 << int(platform::key_ctrl);
    QTest::newRow("keypad 0") << int(Qt::Key_0) << keypad << int(platform::vk_numpad0) << 0;
    QTest::newRow("keypad 9") << int(Qt::Key_9) << keypad << int(platform::vk_numpad0) + 9 << 0;
}

// Each reaches the view as WM_KEYDOWN with its modifiers, through the widget as a person types.
void WindowTest::virtualKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, value);
    QFETCH(int, held);
    WindowKey expected{WindowKey::view_message, platform::WM_KEYDOWN, value, held};
    // Checked twice: first the translation alone, with no text to help it, then the whole way from
    // a key event on the widget to the view's message.
    QCOMPARE(translate_key(key, Qt::KeyboardModifiers(modifiers), QString()), expected);
    RecordingView view;
    view.backend.Show();
    QTest::keyClick(&view.backend.Window().View(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Showing the window sends messages of its own, such as its size, so the test looks for this
    // one among them and does not compare the whole list.
    QVERIFY(view.messages.contains({platform::WM_KEYDOWN, value, held}));
}

void WindowTest::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, message);
    QFETCH(int, value);
    // The held modifiers are left at their default, as virtualKeys covers them.
    WindowKey expected{WindowKey::Kind(kind), unsigned(message), value};
    QCOMPARE(translate_key(key, Qt::KeyboardModifiers(modifiers), text), expected);
}

void WindowTest::tellmoorHandsTheWindowItsStoryAndOptions_data() {
    QTest::addColumn<QStringList>("command_line");
    QTest::addColumn<QStringList>("window_gets");
    QTest::newRow("idle") << QStringList{"--window"} << QStringList{};
    QTest::newRow("story") << QStringList{"--window", "tale.z5"} << QStringList{"--", "tale.z5"};
    // A story named like an option, or with blanks, stays one argument.
    QTest::newRow("odd name") << QStringList{"--window", "--", "-x y.z5"} << QStringList{"--", "-x y.z5"};
    // The window gets its arguments in a fixed form whatever the order typed: the seed as two
    // words, then the switches, then "--" and the story. "--seed=7" therefore comes out as
    // "--seed", "7".
    QTest::newRow("options") << QStringList{"--strict", "--ascii", "--seed=7", "--window", "tale.z5"}
                             << QStringList{"--seed", "7", "--strict", "--ascii", "--", "tale.z5"};
    // With no story and no option that the window takes, the list is empty: not even "--" is left.
    QTest::newRow("batch options left out") << QStringList{"--window", "--width", "100", "--status"} << QStringList{};
}

void WindowTest::tellmoorHandsTheWindowItsStoryAndOptions() {
    QFETCH(QStringList, command_line);
    QFETCH(QStringList, window_gets);
    std::vector<std::string> words{"tellmoor"};
    // All the words are stored before a pointer to any of them is taken. A vector that grows moves
    // its strings, and the pointers from c_str() could then dangle.
    for (const QString& word : command_line) words.push_back(word.toStdString());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::string error;
    std::optional<CommandLine> options = parse_command_line(int(argv.size()), argv.data(), error);
    QVERIFY2(options, error.c_str());
    QVERIFY(options->window);
    QStringList given;
    for (const std::string& argument : window_arguments(*options)) given << QString::fromStdString(argument);
    QCOMPARE(given, window_gets);
}

void WindowTest::charactersOfTheFontShowInOneCell() {
    // The flag says whether the character can be shown in a single cell of the grid. The refused
    // ones differ in their reason: no picture of their own, no width of their own, or no room in a
    // 16-bit cell.
    const std::pair<char32_t, bool> cases[] = {
        {U'A', true},      {U'\u00e9', true}, {U'\u20ac', true},  // letters, accented, the euro sign
        {U'\u2502', true},  // box drawing
        {0x1B, false},     {0x7F, false},     {0x85, false},       // control codes
        {U'\u0301', false},  // a combining accent
        {U'\u4e2d', false},  // an ideograph: not in the font, and two cells wide
        {U'\U0001F600', false},  // beyond the 16 bits of a cell
    };
    // Start is not called, since the question goes to the backend alone. The session's destructor
    // copes with the missing application.
    WindowSession session;
    for (auto [character, shown] : cases)
        QVERIFY2(session.Backend().ShowsCharacter(character) == shown, qPrintable(QString::number(uint(character), 16)));
}

void WindowTest::cellsAreWholePixelsAtLeastAsWideAsAGlyph() {
    FontTable fonts;
    // Height 0 asks for the default font, which is why the upper limit on the cell height is
    // checked only for the other heights.
    for (int height : {0, 13, 14, 20}) {
        platform::LogFont font;
        font.height = height;
        for (bool bold : {false, true}) {
            // Bold and italic are switched together, so two passes cover the plain face and the
            // heaviest slanted one.
            font.bold = font.italic = bold;
            const FontFace& face = fonts.FaceOf(fonts.Create(font));
            QVERIFY(QFontInfo(face.font).fixedPitch());
            QVERIFY(face.cell_width >= QFontMetricsF(face.font).horizontalAdvance(QChar(u'W')));
            if (height > 0) QVERIFY(face.cell_height <= height);
        }
    }
    // The small font is smaller than the default one.
    platform::LogFont small;
    small.height = 14;
    // Handle 0 is the default font, which needs no Create.
    QVERIFY(fonts.FaceOf(fonts.Create(small)).font.pixelSize() < fonts.FaceOf(0).font.pixelSize());
}

void WindowTest::dialogUnitsArePlacedByTheFont() {
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, with fractions dropped: 7 * 6 / 4 = 10, 8 * 13 / 8 = 13, 41 * 6 / 4 = 61 and 12 * 13
    // / 8 = 19.
    QCOMPARE(dialog_units_to_pixels(7, 8, 41, 12, 6, 13), QRect(10, 13, 61, 19));
    // Dialog 140's controls keep their places: the name field stands right of its label.
    WindowSession session;
    session.Start();
    bool checked = false;
    session.WhenShown<QDialog>([&](QDialog* dialog) {
        QWidget* label = nullptr;
        for (QLabel* candidate : dialog->findChildren<QLabel*>())
            if (candidate->text() == QStringLiteral("Name:")) label = candidate;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(macro_name));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("control%1").arg(macro_list));
        // A check that fails here leaves only the callback. checked then stays false, so the wait
        // at the end of the test fails as well.
        QVERIFY(label && name && list);
        // A strip one pixel high at the label's top must cross the field: that puts them on the
        // same line without asking for equal tops, which a label and a field need not have.
        QVERIFY(name->x() > label->x() && name->geometry().intersects(QRect(0, label->y(), dialog->width(), 1)));
        QVERIFY(list->geometry().bottom() <= name->y() + 1);
        checked = true;
        dialog->reject();
    });
    // The callback is armed before this call, because the dialog runs its own loop and the call
    // may not come back until the dialog is closed.
    session.Backend().RunCommand(command_edit_macros);
    QVERIFY(session.WaitUntil([&] { return checked && !QApplication::activeModalWidget(); }));
}

void WindowTest::aStoryIsOpenedThroughTheFileMenu() {
    WindowSession session;
    // Without the compass, which takes columns of its own at the right edge.
    session.Start(Settings("CurrentDir=" + session.Folder() + "\nShowComp=0\n"));
    QCOMPARE(session.Backend().Window().windowTitle(), QStringLiteral("Tellmoor"));
    QVERIFY(session.PopupButton("Options"));
    QVERIFY(session.ToolButton(command_about));
    QCOMPARE(session.ToolButton(command_about)->toolTip(), QStringLiteral("About"));

    // The open dialog lists every file and opens in the folder the settings name.
    QString folder_shown, filters;
    // The bare name suffices, as the dialog resolves it against the folder it shows. The callback
    // runs before the name is entered, so it sees the dialog as it opened.
    QVERIFY(session.OpenStory("lantern.z5", "A cold morning", [&](QFileDialog* dialog) {
        folder_shown = dialog->directory().absolutePath();
        filters = dialog->nameFilters().join(";");
    }));
    // No filter at all and one that contains the plain wildcard both show every file.
    QVERIFY2(filters.isEmpty() || filters.contains("(*)"), qPrintable(filters));
    QCOMPARE(folder_shown, QDir(session.Folder()).absolutePath());

    // The grid fills the view: 80 x 25 cells of the default font.
    CVorlixCEView& view = session.App().View();
    QCOMPARE(view.GetColumns(), 80);
    QCOMPARE(view.GetRows(), 25);
    // The story's bar: its popups and six tool buttons, each with a picture and its tip.
    QVERIFY(session.PopupButton("Macro"));
    QVERIFY(session.PopupButton("Options"));  // the options change during a story too
    const std::pair<int, const char*> tips[] = {{command_look, "LOOK"}, {command_take, "TAKE"},
                                                {command_drop, "DROP"}, {command_inventory, "INVENTORY"},
                                                {command_go_to, "Go To"}, {command_open_object, "Open"}};
    for (auto [command, tip] : tips) {
        QToolButton* button = session.ToolButton(command);
        QVERIFY2(button, tip);
        QCOMPARE(button->toolTip(), QString(tip));
        QVERIFY(!button->icon().isNull());
        // Drawn for a pixel ratio of 2 as well as 1.
        QVERIFY(button->icon().availableSizes().contains(QSize(16, 16)));
        QVERIFY(button->icon().availableSizes().contains(QSize(32, 32)));
    }
}

void WindowTest::keysTypedEditTheLine() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    session.Type("take notx");
    session.Key(Qt::Key_Backspace);
    session.Type("e");
    QVERIFY(session.WaitFor(">take note"));
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("Taken."));

    // The history comes back with the cursor key; Escape clears the line.
    QVERIFY(session.WaitForPrompt());
    session.Key(Qt::Key_Up);
    // The command entered earlier is still on the screen and counts as one; the second is the copy
    // that the history put on the new prompt line.
    QVERIFY(session.WaitUntil([&] { return session.Screen().count(">take note") == 2; }));
    session.Key(Qt::Key_Escape);
    QVERIFY(session.WaitForPrompt());
    // Tab is typed into the line, where it completes a word, and does not move the focus.
    session.Type("x lan");
    session.Key(Qt::Key_Tab);
    // The line had only "x lan", so the missing letters can only come from the completion that Tab
    // started.
    QVERIFY(session.WaitFor(">x lantern"));
    QCOMPARE(session.Backend().Window().focusWidget(), &session.ViewWidget());
    session.Key(Qt::Key_Escape);
    QVERIFY(session.WaitForPrompt());
    session.Type("inventory");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("You are carrying a note."));

    // What the grid holds is painted, each character in its own cell, with the caret after the prompt.
    QVERIFY(session.WaitForPrompt());
    auto& view_widget = static_cast<platform::window::ViewWidget&>(session.ViewWidget());
    QPoint taken;
    QVERIFY(session.Find("Taken.", taken));
    CVorlixCEView& view = session.App().View();
    QImage picture = view_widget.Picture();
    // Find gives the middle of the cell, so half a cell is taken off each way to get the corner.
    QRect cell(taken.x() - view.CellWidth() / 2, taken.y() - view.CellHeight() / 2, view.CellWidth(), view.CellHeight());
    // A letter covers only part of its cell, hence the low limit. "Taken." is six cells long, so
    // the cell eight to the right of its first letter must hold no dark pixel at all.
    QVERIFY(dark_share(picture, cell) > 0.05);
    QCOMPARE(dark_share(picture, cell.translated(8 * view.CellWidth(), 0)), 0.0);  // after "Taken."
    int row, column;
    view.GetCursor(row, column);
    QRect caret(column * view.CellWidth(), row * view.CellHeight(), view.CellWidth(), view.CellHeight());
    // The caret fills nearly its whole cell, unlike a letter, so the share tells the two apart.
    QVERIFY(dark_share(picture, caret) > 0.9);
}

void WindowTest::aToolButtonThenAClickOnAWordMakeTheCommand() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    QTest::mouseClick(session.ToolButton(command_look), Qt::LeftButton);
    QVERIFY(session.WaitFor(">Look"));
    // The button has put only the verb on the line; the tap on the first letter of "note" supplies
    // the object and sends the command, as the answer shows without Enter being pressed.
    QVERIFY(session.TapText("note here"));
    QVERIFY(session.WaitFor("Someone left you a note"));
    QVERIFY(session.WaitFor(">Look at note"));

    QVERIFY(session.WaitForPrompt());
    QTest::mouseClick(session.ToolButton(command_take), Qt::LeftButton);
    QVERIFY(session.WaitFor(">Take"));
    // The second half of a word is the whole word.
    QPoint note;
    QVERIFY(session.Find("note here", note));
    // Two cells to the right of the n is the t of "note", so the word has to be found from a point
    // inside it.
    session.Tap(note + QPoint(2 * session.App().View().CellWidth(), 0));
    QVERIFY(session.WaitFor("Taken."));
}

void WindowTest::theCompassIsClickedAtItsCoordinates() {
    // Run again with QT_SCALE_FACTOR=2: the same logical pixels at twice the device pixels.
    qreal expected_ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    WindowSession session;
    session.Start();
    QCOMPARE(session.ViewWidget().devicePixelRatioF(), expected_ratio);
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    QCOMPARE(user_options.show_compass, 1);  // a fresh installation shows it

    auto& view_widget = static_cast<platform::window::ViewWidget&>(session.ViewWidget());
    // At the right edge, its geometry the handheld's shifted there.
    const int shift = session.App().View().CompassLeft() - 180;
    QVERIFY(shift > 0);
    const QRect compass(180 + shift, 20, 49, 49);
    QImage shown = view_widget.Picture();
    QCOMPARE(shown.devicePixelRatio(), expected_ratio);
    // The picture covers the whole widget in device pixels, with a broken pixel at the edge
    // rounded up.
    QCOMPARE(shown.width(), int(std::ceil(session.ViewWidget().width() * expected_ratio)));

    // (178, 25) is on the left edge: a word tap, which sends the empty line.
    session.Tap(QPoint(200 + shift, 25));
    QVERIFY(session.WaitFor(">North"));
    QVERIFY(session.WaitFor("An overgrown garden."));
    QVERIFY(session.WaitForPrompt());
    // Typed first to show that a direction is added to the line: "so", then nothing from the
    // centre, then "NorthWest" give ">soNorthWest".
    session.Type("so");
    session.Tap(QPoint(200 + shift, 40));  // the centre sends nothing
    session.Tap(QPoint(190 + shift, 25));  // appended to what is typed
    QVERIFY(session.WaitFor(">soNorthWest"));

    // Hidden from the File menu, the picture goes and the taps are word taps again.
    QVERIFY(session.WaitForPrompt());
    // A deep copy, so that painting the view again cannot change the picture kept for the
    // comparison.
    QImage with_compass = view_widget.Picture().copy();
    QVERIFY(session.Choose("File", "Show Compass"));
    QVERIFY(session.WaitUntil([&] { return user_options.show_compass == 0; }));
    QImage without = view_widget.Picture();
    // The same logical rectangle is measured in both pictures. Text may lie under the compass once
    // it is hidden, so the test asks for a clear drop in dark pixels, not for an empty area.
    QVERIFY(dark_share(with_compass, compass) > dark_share(without, compass) + 0.05);
}

void WindowTest::aCheckMarkFollowsItsOption() {
    WindowSession session;
    session.Start();
    QMenu* menu = session.OpenPopup("Options");
    QVERIFY(menu);
    QVERIFY(session.Item(menu, "Ignore Runtime Errors")->isChecked());
    QVERIFY(!session.Item(menu, "Use Bold Font")->isChecked());
    QVERIFY(!session.Item(menu, "Use Bold Font")->isCheckable());  // no mark, not even an empty one
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(session.Item(menu, "Use Bold Font")).center());
    QVERIFY(session.WaitUntil([] { return user_options.base_style == 2; }));

    // The popup is opened anew, as the mark is to be read from the menu as it stands after the
    // change.
    menu = session.OpenPopup("Options");
    QVERIFY(session.Item(menu, "Use Bold Font")->isChecked());
    // The small font, then the terminal font takes its mark; Alt and O open the popup.
    menu->close();
    QVERIFY(session.Choose("Options", "Use Small Font"));
    // The two font items share one option and are told apart by its height, 14 for the small font
    // and 13 for the terminal font, so choosing one has to take the mark from the other.
    QVERIFY(session.WaitUntil([] { return user_options.font_height == 14; }));
    QVERIFY(session.Choose("Options", "Use Terminal Font"));
    QVERIFY(session.WaitUntil([] { return user_options.font_height == 13; }));
    session.Key(Qt::Key_O, Qt::AltModifier);
    menu = nullptr;
    // The assignment inside the condition is intended: the wait ends as soon as a menu is the
    // active popup, and menu then points to it.
    QVERIFY(session.WaitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    QVERIFY(session.Item(menu, "Use Terminal Font")->isChecked());
    QVERIFY(!session.Item(menu, "Use Small Font")->isChecked());
    menu->close();

    // Text styles are on from the start, and switch off without a message box.
    QCOMPARE(user_options.use_styles, 1);
    QVERIFY(session.Choose("Options", "Use Text Styles"));
    QVERIFY(session.WaitUntil([] { return user_options.use_styles == 0; }));
    QVERIFY(!QApplication::activeModalWidget());
}

void WindowTest::theAboutBoxWithAndWithoutAStory() {
    WindowSession session;
    session.Start();
    QString text;
    bool version_shown = false, icon_shown = false;
    session.WhenShown<QDialog>([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("About Tellmoor"));
        for (QLabel* label : dialog->findChildren<QLabel*>())
            version_shown = version_shown || label->text() == QStringLiteral("Tellmoor Version 0.1b");
        auto* icon = dialog->findChild<QLabel*>(QStringLiteral("icon"));
        icon_shown = icon && !icon->pixmap().isNull();
        // Filled inside the dialog's own loop and checked outside it. A failing comparison above
        // leaves the callback early, text stays empty and the wait after the click then fails.
        text = label_text(dialog, about_story_text);
        click_button(dialog, "OK");
    });
    QTest::mouseClick(session.ToolButton(command_about), Qt::LeftButton);
    // Both halves are needed: the text shows that the dialog was seen, and the missing modal
    // widget that it has closed. The second alone would also hold before the dialog opened.
    QVERIFY(session.WaitUntil([&] { return !text.isEmpty() && !QApplication::activeModalWidget(); }));
    QVERIFY(version_shown);
    QVERIFY(icon_shown);
    QVERIFY2(text.startsWith("Compiled: "), qPrintable(text));

    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    // Without this the text of the first About box would satisfy the wait below at once.
    text.clear();
    session.WhenShown<QDialog>([&](QDialog* dialog) {
        text = label_text(dialog, about_story_text);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(session.Choose("File", "About Tellmoor"));
    QVERIFY(session.WaitUntil([&] { return !text.isEmpty() && !QApplication::activeModalWidget(); }));
    QVERIFY2(text.startsWith("Story: lantern.\nRelease: "), qPrintable(text));
    QVERIFY(text.contains("  SerialNo: "));
}

void WindowTest::aMacroIsAddedInTheDialogAndChosenFromThePopup() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    bool added = false;
    session.WhenShown<QDialog>([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Macros"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("control%1").arg(macro_list));
        QCOMPARE(list->count(), 1);  // Macro1 of a fresh installation
        // The click gives the name field the focus before any key is sent, as a person would do
        // it.
        QTest::mouseClick(dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(macro_name)), Qt::LeftButton);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(macro_name)), "inv");
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(macro_action)), "inventory");
        click_button(dialog, "Add");
        QCOMPARE(list->count(), 2);
        // The new macro has to become the current row as well as the last one, or a further edit
        // in the dialog would go to another macro.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("inv"));
        added = true;
        click_button(dialog, "OK");
    });
    QVERIFY(session.Choose("Macro", "Edit Macros"));
    QVERIFY(session.WaitUntil([&] { return added && !QApplication::activeModalWidget(); }));

    session.Type("take note");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("Taken."));
    QVERIFY(session.WaitForPrompt());
    // If the macro were appended, the line would read ">xyzinventory", which does not contain
    // ">inventory", so the wait below tells replacing from appending.
    session.Type("xyz");  // the macro's line replaces what is typed
    QMenu* menu = session.OpenPopup("Macro");
    QVERIFY(session.Item(menu, "Macro1") && session.Item(menu, "Edit Macros"));
    menu->close();
    QVERIFY(session.Choose("Macro", "inv"));
    QVERIFY(session.WaitFor(">inventory"));
    QVERIFY(session.WaitFor("You are carrying a note."));
}

// The window's close button in the middle of a game, and the story opened again from another
// folder (a copy of it elsewhere): the same screen, the line half typed, the game going on.
void WindowTest::aWindowClosedMidGameOpensAgainOnTheSameScreen() {
    // The positions in a folder of the test's own; as the window program, the option decides.
    struct KeptPositions {
        QTemporaryDir state;
        // A guard object, because a failing check returns from the test at once; its destructor
        // still puts the option and the environment back for the tests that follow. It is declared
        // before both sessions, so it outlives them and the folder is there when they close.
        KeptPositions() {
            qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
            host_settings.resume = std::nullopt;
        }
        ~KeptPositions() {
            host_settings.resume = false;
            qunsetenv("XDG_STATE_HOME");
        }
    } kept;
    QString left;
    {
        WindowSession session;
        session.Start();
        QVERIFY(session.OpenLantern());
        for (const char* command : {"take note", "north"}) {
            QVERIFY(session.WaitForPrompt());
            session.Type(command);
            session.Key(Qt::Key_Return);
        }
        QVERIFY(session.WaitFor("Moves: 2"));
        QVERIFY(session.WaitForPrompt());
        session.Type("loo");
        QVERIFY(session.WaitFor(">loo"));
        // Taken while the line is half typed, since the cells of that line belong to what has to
        // come back. It is kept outside the block, as the first session is destroyed before the
        // comparison.
        left = session.Screen();
        session.Backend().Window().close();
        // The first session's thread must have ended before the second session starts the same
        // story.
        QVERIFY(WindowSession::WaitUntil([&] { return !session.App().Document().ThreadRunning(); }));
    }
    WindowSession session;
    session.Start();
    // The second session has a new temporary folder, so this is another file with the same
    // content. The first text waited for is the half-typed line, not the story's opening.
    QVERIFY(session.OpenStory(session.Lantern(), ">loo"));
    QCOMPARE(session.Screen(), left);
    QCOMPARE(session.Backend().Window().windowTitle(), QStringLiteral("Resumed. Alt+N starts anew."));
    // The single letter completes "loo" to "look". The count of moves going from 2 to 3 shows that
    // the game went on and did not start again.
    session.Type("k");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("Moves: 3"));
    QVERIFY(session.WaitFor("An overgrown garden"));
    QVERIFY(session.WaitForPrompt());
    // The notice about resuming stands in the title only until a command has been played; the
    // file's name then takes its place.
    QCOMPARE(session.Backend().Window().windowTitle(), QStringLiteral("lantern.z5"));
}

void WindowTest::aGameIsSavedAndRestoredThroughTheFileDialog() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    session.Type("take note");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitForPrompt());

    QString offered;
    session.WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Enter alone accepts the name the dialog offers, so the file must then exist under
        // exactly that name in the session's folder.
        QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    session.Type("save");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("Ok."));
    QCOMPARE(offered, QStringLiteral("lantern.sav"));
    QVERIFY(QFile::exists(session.Folder() + "/lantern.sav"));

    QVERIFY(session.WaitForPrompt());
    // Changes the state after the save. Only a restore that really took effect can make the
    // inventory at the end list the note again.
    session.Type("drop note");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("Dropped."));
    QVERIFY(session.WaitForPrompt());
    session.WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        // The mode tells the two dialogs apart, as both show the same name field.
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    QVERIFY(session.Choose("File", "Restore Game"));
    QVERIFY(session.WaitFor(">Restore"));
    QVERIFY(session.WaitForPrompt());
    session.Type("inventory");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("You are carrying a note."));
}

void WindowTest::aResizeWhileAStoryRunsRelaysTheGrid() {
    WindowSession session;
    // Without the compass the whole width is the story's, so 80 columns less 20 are exactly 60.
    session.Start(Settings("ShowComp=0\n"));
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    CVorlixCEView& view = session.App().View();
    QWidget& window = session.Backend().Window();
    window.resize(window.width() - 20 * view.CellWidth(), window.height());
    // The columns are read together with the wait for input, since the grid belongs to the story's
    // thread while that thread is running.
    QVERIFY(session.WaitUntil([&] { return view.IsBlockedForInput() && view.GetColumns() == 60; }));
    session.Type("look");
    session.Key(Qt::Key_Return);
    // The newline in front puts "trapdoor" at the start of a row, which is where the sentence
    // breaks at 60 columns: the new text is laid out for the narrower grid.
    QVERIFY(session.WaitFor("\ntrapdoor is set into the flagstones."));
}

void WindowTest::aWideWindowKeepsTheTextAHundredColumnsWide_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("columns");
    QTest::newRow("centred") << QString() << 100;
    // Narrower cells than the default font's: 100 of them from the first input.
    QTest::newRow("small font") << QStringLiteral("FontHeight=14\nFontWidth=8\n") << 100;
    // The whole width, as far as the header holds it.
    QTest::newRow("wide text") << QStringLiteral("WideText=1\n") << 255;
}

void WindowTest::aWideWindowKeepsTheTextAHundredColumnsWide() {
    QFETCH(QString, settings);
    QFETCH(int, columns);
    WindowSession session;
    session.Start(Settings(settings + QStringLiteral("ShowComp=0\n")));  // the compass takes columns of its own
    QWidget& window = session.Backend().Window();
    auto& view_widget = static_cast<platform::window::ViewWidget&>(session.ViewWidget());
    // Room for 300 of the default font's 8-pixel cells with 40 pixels to spare, well beyond both
    // limits tested. The window is made wide before the story opens, so the width holds from its
    // first input.
    window.resize(300 * 8 + 40, window.height());
    QVERIFY(session.WaitUntil([&] { return view_widget.width() >= 300 * 8; }));
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    QCOMPARE(session.App().View().GetColumns(), columns);
    // The story learns its width from its header, so that must agree with the grid.
    QCOMPARE(int(header.screen_cols), columns);
    if (columns == 100) {
        QCOMPARE(view_widget.Area().width(), 100 * session.App().View().CellWidth());
        // The middle of the widget must map to the middle of the text area, with a pixel allowed
        // for rounding. That holds only if the spare width is shared equally between the two
        // sides.
        QVERIFY(std::abs(view_widget.ToView(QPointF(view_widget.width() / 2.0, 0)).x() - view_widget.Area().width() / 2.0) <= 1);
    }
}

// F1 to F12, the keypad's digits and the cursor keys reach a story that reads keys as their
// Z-machine codes; Home, End, Delete, Insert and the Page keys, which have none, give nothing.
void WindowTest::functionKeysReachTheStoryAsTheirCodes() {
    WindowSession session;
    session.Start();
    QString story = session.Folder() + "/play.z5";
    QVERIFY(QFile::copy(QStringLiteral(TELLMOOR_FIXTURES "/view/play.z5"), story));
    QVERIFY(session.OpenStory(story, "First line?"));
    // The fixture asks for two lines before it starts to read single keys.
    for (const char* line : {"first", "second"}) {
        QVERIFY(session.WaitForPrompt());
        session.Type(line);
        session.Key(Qt::Key_Return);
    }
    QVERIFY(session.WaitFor("Keys?"));
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_Home, Qt::Key_End, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_PageUp,
                        Qt::Key_PageDown, Qt::Key_F12})
        session.Key(key);
    session.Key(Qt::Key_3, Qt::KeypadModifier);
    session.Key(Qt::Key_Up);
    session.Type("a");
    // The codes in order: F1 is 133, F12 is 144, keypad 3 is 145 + 3 = 148, cursor up is 129 and
    // "a" is 97. A code from one of the six keys sent between F1 and F12 would stand between 133
    // and 144 and break the match.
    QVERIFY(session.WaitFor("\n133 144 148 129 97 "));
    session.Key(Qt::Key_Return);
}

// In Lantern: a sentence dragged over is what Ctrl+C copies, and Ctrl+V types it into the
// command line.
void WindowTest::aSentenceIsCopiedAndPastedIntoTheCommandLine() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    QPoint from, to;
    QVERIFY(session.Find("Someone left you a note.", from));
    // The sentence has 24 characters, so its last one is 23 cells right of the first. The cell
    // under the release belongs to the selection, so the full stop is copied too.
    to = from + QPoint((int(strlen("Someone left you a note.")) - 1) * session.App().View().CellWidth(), 0);
    QWidget& view = session.ViewWidget();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
    session.Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Someone left you a note."));
    session.Key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(session.WaitFor(">Someone left you a note."));
}

// After some moves the wheel brings the opening text back, the scroll bar stands where the
// view does, and the bar brings the newest text back.
void WindowTest::theWheelBringsTheOpeningTextBack() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenLantern());
    // Eight long answers push the opening text off the grid, so there is something to scroll back
    // to.
    for (int move = 0; move < 8; ++move) {
        QVERIFY(session.WaitForPrompt());
        session.Type("look");
        session.Key(Qt::Key_Return);
    }
    QVERIFY(session.WaitForPrompt());
    QVERIFY(!session.Screen().contains("A cold morning"));
    QScrollBar& bar = session.Backend().Window().ScrollBar();
    QVERIFY(session.WaitUntil([&] { return bar.isVisible(); }));
    QCOMPARE(bar.value(), bar.maximum());
    CVorlixCEView& view = session.App().View();
    // Asks the view for the text between the corners of what it displays, both included. Unlike
    // the session's Screen, this follows the view when it is scrolled back.
    auto shown = [&] { return QString::fromStdString(view.TextBetween(0, 0, view.GetRows() - 1, view.GetColumns() - 1)); };
    // Far more turns than the history needs: the view has to stop at its oldest row, where the bar
    // stands at 0.
    for (int turn = 0; turn < 40; ++turn) turn_wheel(session.ViewWidget(), 120);
    QVERIFY(shown().contains("A cold morning"));
    QVERIFY(session.WaitUntil([&] { return bar.value() == 0; }));
    bar.setValue(bar.maximum());
    QVERIFY(!shown().contains("A cold morning"));

    // A selection goes when the text moves under it by a Page key.
    QPoint from;
    QVERIFY(session.Find(">look", from));
    auto& widget = static_cast<platform::window::ViewWidget&>(session.ViewWidget());
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
    // Three cells to the right make a drag over ">loo". Staying within one cell would be a click,
    // which selects nothing.
    QTest::mouseMove(&widget, from + QPoint(3 * view.CellWidth(), 0));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, from + QPoint(3 * view.CellWidth(), 0));
    QVERIFY(widget.CurrentSelection().exists);
    session.Key(Qt::Key_PageUp);
    QVERIFY(session.WaitUntil([&] { return !widget.CurrentSelection().exists; }));
}

// A click is a tap where it was pressed; a drag from one cell to another selects (backwards
// too), is no tap, and is what Ctrl+C copies; with no selection Ctrl+C copies nothing.
void WindowTest::aDragSelectsWhatCtrlCCopiesAndAClickTaps() {
    RecordingView view;
    view.backend.Show();
    auto& widget = view.backend.Window().View();
    QSize cell = view.backend.ViewCell();
    // The middle of a cell, so rounding cannot move the point into its neighbour.
    auto at = [&](int column, int row) {
        return QPoint(column * cell.width() + cell.width() / 2, row * cell.height() + cell.height() / 2);
    };
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at(3, 2));
    // A tap carries the point in pixels, not as a row and column.
    QVERIFY(view.messages.contains({platform::WM_LBUTTONDOWN, at(3, 2).x(), at(3, 2).y()}));

    // The list is emptied so that the tap above is not mistaken for one caused by the drag.
    view.messages.clear();
    // Dragged from row 4, column 6 back to row 1, column 2. The range copied must still run from
    // the earlier cell to the later one, which makes it "1,2-4,6".
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at(6, 4));
    QTest::mouseMove(&widget, at(2, 1));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, at(2, 1));
    for (const RecordingView::Message& message : view.messages) QVERIFY(std::get<0>(message) != platform::WM_LBUTTONDOWN);
    QVERIFY(widget.CurrentSelection().exists);
    QImage picture = widget.Picture();
    qreal ratio = picture.devicePixelRatio();
    auto pixel = [&](QPoint point) { return QColor(picture.pixel(int(point.x() * ratio), int(point.y() * ratio))); };
    // Row 2 lies between the first and the last row, so it is selected across its width. Column 7
    // of row 4 is one cell past the end and stays white.
    QVERIFY(pixel(at(4, 2)) != QColor(Qt::white));  // drawn highlighted
    QCOMPARE(pixel(at(7, 4)), QColor(Qt::white));
    // A known text goes in first, so that a copy that did not happen cannot pass on what an
    // earlier one left there.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&widget, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,2-4,6"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&widget, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,2-4,6"));

    // A click ends the selection.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at(1, 1));
    QVERIFY(!widget.CurrentSelection().exists);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&widget, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// Ctrl+V, Shift+Insert and a middle click give the clipboard's text to the view in one message.
void WindowTest::theClipboardIsPastedInOneMessage() {
    RecordingView view;
    view.backend.Show();
    auto& widget = view.backend.Window().View();
    // An empty clipboard must send no message at all, not one with an empty text.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&widget, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(view.pasted.isEmpty());  // nothing to paste
    const QString text = QStringLiteral("take lamp\nand go \u00e9ast");
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&widget, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&widget, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
    // Each of the three ways gives the whole text once, with its line break and its accented
    // letter. A paste sent key by key would fill messages and leave pasted empty.
    QCOMPARE(view.pasted, QStringList({text, text, text}));
    for (const RecordingView::Message& message : view.messages) QVERIFY(std::get<0>(message) != platform::WM_LBUTTONDOWN);
}

// The wheel scrolls three rows a notch, towards older text when turned away; a part of a notch
// is kept until it makes a row.
void WindowTest::theWheelAndTheScrollBarScrollBack() {
    RecordingView view;
    view.backend.Show();
    auto& widget = view.backend.Window().View();
    auto wheel_rows = [&] {
        QList<int> rows;
        for (const RecordingView::Message& message : view.messages)
            if (std::get<0>(message) == platform::WM_MOUSEWHEEL) rows << int(std::get<1>(message));
        return rows;
    };
    turn_wheel(widget, 120);
    turn_wheel(widget, -120);
    turn_wheel(widget, 30);
    turn_wheel(widget, 30);
    // A notch of 120 is three rows, so a row takes 40. The first 30 gives nothing and is kept; the
    // second makes 60, which is one row with 20 left over. Hence one entry for the two small
    // turns.
    QCOMPARE(wheel_rows(), QList<int>({3, -3, 1}));

    // The bar shows only while there is history, at the view's place in it, and moves the view.
    QScrollBar& bar = view.backend.Window().ScrollBar();
    int view_width = widget.width();
    view.backend.Invalidate(true);
    QVERIFY(view.backend.Window().View().Stale());
    // Grabbing the window paints it at once. The view's scroll state is still its default one,
    // with no history, so the bar must stay hidden after the paint.
    QVERIFY(view.backend.Window().grab().size().isValid());  // paints
    QVERIFY(!bar.isVisible());
    // 100 rows in all, 25 of them visible, the first visible one being 75. The bar's maximum is
    // thus 100 - 25 = 75, and the view stands at the newest text.
    view.scroll = {100, 25, 75};
    view.backend.Invalidate(true);
    QVERIFY(WindowSession::WaitUntil([&] { return bar.isVisible(); }));
    QCOMPARE(bar.maximum(), 75);
    QCOMPARE(bar.value(), 75);
    QCOMPARE(bar.pageStep(), 25);
    QCOMPARE(widget.width(), view_width);  // the bar takes no width from the text
    // One page back from 75 is 75 - 25 = 50, and the view must be asked for that row exactly once.
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(view.scrolled_to, QList<int>({50}));
}

// Ctrl+plus twice makes bigger cells, so fewer of them in the same window; Ctrl+minus and
// Ctrl+0 come back; the smallest and the biggest steps stay.
void WindowTest::ctrlPlusAndMinusChangeTheViewsSizeInCells() {
    RecordingView view;
    view.backend.Show();
    auto& widget = view.backend.Window().View();
    QSize window = view.backend.Window().size();
    QSize cell = view.backend.ViewCell();
    // The width in the latest size message divided by the cell width at no zoom. The view is told
    // its size in unzoomed units, so a bigger zoom shows as fewer columns while the window stays
    // the same size.
    auto columns = [&] { return int(std::get<1>(view.Sizes().back())) / cell.width(); };
    // The window opens with 80 columns for the story and, beside them, as many whole cells as fit
    // into the compass's room.
    const int start = 80 + compass_room(cell.width()) / cell.width();  // the story's and the compass's
    QCOMPARE(columns(), start);
    QTest::keyClick(&widget, Qt::Key_Plus, Qt::ControlModifier);
    int once = columns();
    QTest::keyClick(&widget, Qt::Key_Plus, Qt::ControlModifier);
    int twice = columns();
    QVERIFY2(once < start && twice < once, qPrintable(QStringLiteral("%1 %2").arg(once).arg(twice)));
    QCOMPARE(view.backend.Window().size(), window);
    QTest::keyClick(&widget, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(columns(), once);
    QTest::keyClick(&widget, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(columns(), start);
    // More presses than there are steps, to show that the zoom stops at the end of the table.
    for (int i = 0; i < 30; ++i) QTest::keyClick(&widget, Qt::Key_Plus, Qt::ControlModifier);
    // The zoom factor times the unzoomed cell height is the height of a cell as shown, and that
    // must be exactly the table's last step.
    QCOMPARE(widget.Zoom() * cell.height(), qreal(zoom_steps[std::size(zoom_steps) - 1]));
    QVERIFY(zoom_steps[std::size(zoom_steps) - 1] >= 32);
    for (int i = 0; i < 30; ++i) QTest::keyClick(&widget, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(widget.Zoom() * cell.height(), qreal(zoom_steps[0]));
}

// The story learns its new size at its next input, and the size is kept for the next start.
void WindowTest::biggerTextReachesTheStoryAndTheSettings() {
    QString settings;
    int zoomed_columns = 0;
    {
        WindowSession session;
        session.Start(Settings(QStringLiteral("ShowComp=0\n")));  // all 80 columns are the story's
        QVERIFY(session.OpenLantern());
        QVERIFY(session.WaitForPrompt());
        QCOMPARE(int(header.screen_cols), 80);
        session.Key(Qt::Key_Plus, Qt::ControlModifier);
        session.Key(Qt::Key_Plus, Qt::ControlModifier);
        // A command has to be played before the header is checked, since the story is given the
        // new size only with its next input.
        session.Type("look");
        session.Key(Qt::Key_Return);
        QVERIFY(session.WaitForPrompt());
        CVorlixCEView& view = session.App().View();
        zoomed_columns = view.GetColumns();
        QVERIFY2(zoomed_columns < 80, qPrintable(QString::number(zoomed_columns)));
        QCOMPARE(int(header.screen_cols), zoomed_columns);
        QCOMPARE(int(header.screen_rows), view.GetRows());
        // Read while the session still lives, because its folder, and the file in it, goes when
        // the session does.
        QFile file(session.SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        settings = QString::fromUtf8(file.readAll());
    }
    QVERIFY2(settings.contains(QStringLiteral("CellHeight=%1").arg(zoom_steps[5])) ||
                 settings.contains(QStringLiteral("CellHeight=%1").arg(zoom_steps[6])),
             qPrintable(settings));
    WindowSession again;
    // The saved text is written into the new session's own folder, so the bigger zoom can come
    // only from the settings.
    again.Start(settings);
    QVERIFY(again.OpenLantern());
    QVERIFY(static_cast<platform::window::ViewWidget&>(again.ViewWidget()).Zoom() > 1);
}

// Lantern zoomed in with Ctrl+plus while a line is typed: the note's paragraph is wrapped again
// at the narrower grid, every word kept, and the line goes on after the prompt.
void WindowTest::zoomedTextIsWrappedAgainAsParagraphs() {
    const QString note = QStringLiteral("The note reads, in a hurried hand: \"The bell is in the chest in the cellar. Ring it "
                                        "under the open sky and all will be well. Take a light: the cellar is black as pitch.\"");
    WindowSession session;
    session.Start(Settings(QStringLiteral("ShowComp=0\n")));
    QVERIFY(session.OpenLantern());
    for (const char* command : {"take note", "read note"}) {
        QVERIFY(session.WaitForPrompt());
        session.Type(QString::fromUtf8(command));
        session.Key(Qt::Key_Return);
    }
    QVERIFY(session.WaitFor(QStringLiteral("pitch.\"")));
    // Left without Enter, so that the zoom comes in the middle of a line being edited.
    session.Type(QStringLiteral("take la"));
    for (int i = 0; i < 4; ++i) session.Key(Qt::Key_Plus, Qt::ControlModifier);
    CVorlixCEView& view = session.App().View();
    // The rows may be read only when the story waits again and the grid has its new width; before
    // that they could still be in the old layout.
    QVERIFY(session.WaitUntil([&] { return view.IsBlockedForInput() && view.GetColumns() < 60; }));
    QStringList rows = session.Screen().split(QLatin1Char('\n'));
    for (QString& row : rows) row = row.trimmed();
    // The pattern has to match a whole row, which is why it ends in ".*".
    qsizetype first = rows.indexOf(QRegularExpression(QStringLiteral("^The note reads.*")));
    QVERIFY2(first >= 0, qPrintable(session.Screen()));
    QStringList paragraph;
    for (qsizetype r = first; r < rows.size() && !rows[r].isEmpty(); ++r) paragraph << rows[r];
    // The rows up to the first empty one, joined by single blanks, must give the note back word
    // for word. A word lost, doubled or cut at a row's end would show here.
    QCOMPARE(paragraph.join(QLatin1Char(' ')), note);
    // The note has about 170 characters and takes three rows at 80 columns, so more than three
    // shows that it was really wrapped again.
    QVERIFY2(paragraph.size() > 3, qPrintable(session.Screen()));
    QVERIFY2(rows.indexOf(QStringLiteral(">take la")) > first, qPrintable(session.Screen()));
    session.Key(Qt::Key_Return);
    // The complaint names "la", so the typed text reached the story as it stood before the zoom.
    QVERIFY(session.WaitFor(QStringLiteral("I don't know the word \"la\".")));
}

// Every style's letters fall inside their cell's rows: the descenders, the underscore and the
// accents that a row drawn after them would otherwise cut off.
void WindowTest::lettersStayInsideTheirCells() {
    FontTable fonts;
    for (int height : {0, 13, 14, 20})
        for (bool bold : {false, true})
            for (bool italic : {false, true}) {
                platform::LogFont font;
                font.height = height;
                font.bold = bold;
                font.italic = italic;
                // Letters with tails and an underscore for the lower edge of the cell, accented
                // capitals for the upper one.
                const std::u16string text = u"g_jpqy\u00c0\u00c9";
                QImage image = drawn_alone(fonts, font, text.data(), int(text.size()));
                int cell_rows = image.height() / 3;
                QString which = QStringLiteral("height %1 bold %2 italic %3").arg(height).arg(bold).arg(italic);
                // Some ink has to be in the middle row; otherwise a picture left blank would pass
                // the two checks after it.
                QVERIFY2(inked(image, cell_rows, 2 * cell_rows - 1) > 0, qPrintable(which));
                QVERIFY2(inked(image, 0, cell_rows - 1) == 0, qPrintable(which));
                QVERIFY2(inked(image, 2 * cell_rows, -1) == 0, qPrintable(which));
            }
}

// True colour as the story asks; the display's default colours are the window's black on white.
void WindowTest::coloursAreDrawnInTrueColour() {
    using platform::Rgb;
    // Each case gives the text and background colours asked for, then the two expected on the
    // screen. The last two use the default colours in both roles, so reversed text must come out
    // white on black.
    const std::tuple<platform::Colour, platform::Colour, QColor, QColor> cases[] = {
        {Rgb(255, 0, 0), Rgb(0, 255, 0), QColor(255, 0, 0), QColor(0, 255, 0)},
        {Rgb(0, 0, 255), Rgb(255, 0, 255), QColor(0, 0, 255), QColor(255, 0, 255)},
        {Rgb(17, 34, 51), Rgb(200, 150, 100), QColor(17, 34, 51), QColor(200, 150, 100)},
        {platform::colour_default_foreground, platform::colour_default_background, QColor(Qt::black), QColor(Qt::white)},
        {platform::colour_default_background, platform::colour_default_foreground, QColor(Qt::white), QColor(Qt::black)},
    };
    FontTable fonts;
    const FontFace& face = fonts.FaceOf(0);
    qreal ratio = qApp->devicePixelRatio();
    for (auto [text, back, text_shown, back_shown] : cases) {
        QImage image(QSize(face.cell_width * 2, face.cell_height) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        {
            PainterDC dc(image, fonts, ratio, {});
            dc.SetTextColour(dc.NearestColour(text));
            dc.SetBackColour(dc.NearestColour(back));
            dc.TextOut(0, 0, u"\u2588 ", 2);  // a full block, then a blank
        }
        // Samples the middle of each cell, away from any edge: with a width of 8 and a ratio of 2
        // these are x = 8, inside the full block and so in the text colour, and x = 24, inside the
        // blank and so in the background colour.
        int middle = int(face.cell_height * ratio / 2);
        QCOMPARE(QColor(image.pixel(int(face.cell_width * ratio / 2), middle)), text_shown);
        QCOMPARE(QColor(image.pixel(int(face.cell_width * ratio * 3 / 2), middle)), back_shown);
    }
}

// gntests' colour pairs are drawn in their own hues: each background a distinct, saturated one.
void WindowTest::theStorysColoursAreItsOwn() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenStory(session.CorpusStory("tests/etude/gntests.z5"), "Colours"));
    session.Type("4");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("(Default colours.)"));
    QImage picture = session.Picture();
    qreal ratio = picture.devicePixelRatio();
    CVorlixCEView& view = session.App().View();
    QList<QColor> backgrounds;
    for (const char* colour : {"red", "green", "yellow", "blue", "magenta", "cyan"}) {
        QPoint middle;
        QVERIFY2(session.Find(QStringLiteral("white on %1").arg(colour), middle), colour);
        // The top-left pixel of the cell of the blank after "white": background only.
        QPoint corner(middle.x() - view.CellWidth() / 2 + 5 * view.CellWidth(), middle.y() - view.CellHeight() / 2);
        QColor background(picture.pixel(int(corner.x() * ratio), int(corner.y() * ratio)));
        // Saturation runs to 255. A hue washed out towards grey or white falls below the limit,
        // and the list of those seen before catches two names drawn in the same colour.
        QVERIFY2(background.hsvSaturation() > 150, qPrintable(colour + (" " + background.name())));
        QVERIFY2(!backgrounds.contains(background), qPrintable(background.name()));
        backgrounds << background;
    }
}

// With text styles on, italic text is drawn in the italic face, not the bold italic one.
void WindowTest::italicIsNotBold() {
    WindowSession session;
    session.Start(Settings("UseStyles=1\n"));
    QVERIFY(session.OpenStory(session.CorpusStory("tests/etude/etude.z5"), "TerpEtude"));
    QVERIFY(session.WaitForPrompt());
    session.Type("4");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("End of styles test."));
    QPoint italic;
    QVERIFY(session.Find("Test of fixed, italic text.", italic));
    CVorlixCEView& view = session.App().View();
    QImage picture = session.Picture();
    qreal ratio = picture.devicePixelRatio();
    // The seven cells of "Test of", in device pixels, with the point found moved from the middle
    // of its cell to the corner.
    QRect cells(int((italic.x() - view.CellWidth() / 2) * ratio), int((italic.y() - view.CellHeight() / 2) * ratio),
                int(7 * view.CellWidth() * ratio), int(view.CellHeight() * ratio));
    QImage shown = picture.copy(cells);

    FontTable fonts;
    platform::LogFont font;
    font.italic = true;
    QImage alone = drawn_alone(fonts, font, u"Test of", 7);
    // drawn_alone puts its text in the second of three rows, so the band starts a third of the way
    // down and has the size of the piece cut from the screen.
    QRect band(0, alone.height() / 3, cells.width(), cells.height());
    font.bold = true;
    QImage bold_alone = drawn_alone(fonts, font, u"Test of", 7);
    // Makes sure that the two faces really differ; if they did not, the comparison after it would
    // prove nothing.
    QVERIFY(alone.copy(band) != bold_alone.copy(band));
    QVERIFY(shown == alone.copy(band));
}

// The small font's cells hold the tail of the g in "flagstones" whole.
void WindowTest::theSmallFontKeepsWholeLetters() {
    WindowSession session;
    session.Start(Settings("FontHeight=14\nFontWidth=8\n"));
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    QPoint word;
    QVERIFY(session.Find("flagstones", word));
    CVorlixCEView& view = session.App().View();
    QImage picture = session.Picture();
    qreal ratio = picture.devicePixelRatio();
    FontTable fonts;
    platform::LogFont font;
    font.height = 14;
    font.fixed_pitch = true;
    font.family = platform::family_modern;
    const FontFace& face = fonts.FaceOf(fonts.Create(font));
    // The rows counted below come from the face made here, so its cells have to be the same as the
    // view's.
    QCOMPARE(view.CellHeight(), face.cell_height);
    // Below the baseline: on the screen, in the cell; drawn alone, to the picture's end.
    QImage alone = drawn_alone(fonts, font, u"g", 1);
    // Counted from the baseline in the second row down to the picture's end, so a tail that leaves
    // its cell is counted in full.
    int tail_alone = inked(alone, int((face.cell_height + face.ascent) * ratio), -1, 0, int(face.cell_width * ratio) - 1);
    // The g is the fourth letter of "flagstones", three cells to the right of the f.
    int left = int((word.x() - view.CellWidth() / 2 + 3 * view.CellWidth()) * ratio);
    int top = int((word.y() - view.CellHeight() / 2) * ratio);
    // On the screen the count stops at the cell's last row. It equals the count for the letter
    // drawn alone only if nothing of the tail was cut off or painted over.
    int tail_shown = inked(picture, top + int(face.ascent * ratio), top + int(face.cell_height * ratio) - 1, left,
                           left + int(face.cell_width * ratio) - 1);
    QVERIFY(tail_alone > 0);
    QCOMPARE(tail_shown, tail_alone);
}

// Qt's own settings (the file dialog's recent folders) go to a temporary folder too.
int main(int argc, char** argv) {
    // The folder is made and the variable set before QApplication exists, so that Qt finds it from
    // the start. Being declared first, the folder is also removed last, after the application has
    // gone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
