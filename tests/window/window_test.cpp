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
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "app/command_line.h"
#include "core/machine.h"
#include "host/user_options.h"
#include "platform/window/fonts.h"
#include "platform/window/keys.h"
#include "platform/window/template_dialog.h"
#include "platform/window/view_widget.h"
#include "resources/resources.h"
#include "tests/window/window_session.h"

using namespace platform::window;
using namespace resources;

namespace {

QString label_text(QWidget* dialog, int control) {
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("control%1").arg(control));
    return label ? label->text() : QString();
}

void click_button(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return QTest::mouseClick(button, Qt::LeftButton);
    QFAIL(qPrintable("no button " + text));
}

// The share of dark pixels in a logical rectangle of a picture.
double dark_share(const QImage& picture, QRect logical) {
    qreal ratio = picture.devicePixelRatio();
    QRect pixels(int(logical.x() * ratio), int(logical.y() * ratio), int(logical.width() * ratio),
                 int(logical.height() * ratio));
    int dark = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) dark += qGray(picture.pixel(x, y)) < 128;
    return double(dark) / (pixels.width() * pixels.height());
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    static QString Settings(const QString& lines) { return QStringLiteral("[Defaults]\n") + lines; }

private slots:
    void keys_data();
    void keys();
    void tellmoorHandsTheWindowItsStoryAndOptions_data();
    void tellmoorHandsTheWindowItsStoryAndOptions();
    void cellsAreWholePixelsAtLeastAsWideAsAGlyph();
    void charactersOfTheFontShowInOneCell();
    void dialogUnitsArePlacedByTheFont();

    void aStoryIsOpenedThroughTheFileMenu();
    void keysTypedEditTheLine();
    void aToolButtonThenAClickOnAWordMakeTheCommand();
    void theCompassIsClickedAtItsCoordinates();
    void aCheckMarkFollowsItsOption();
    void theAboutBoxWithAndWithoutAStory();
    void aMacroIsAddedInTheDialogAndChosenFromThePopup();
    void aGameIsSavedAndRestoredThroughTheFileDialog();
    void aResizeWhileAStoryRunsRelaysTheGrid();
    void aWindowWiderThanTheHeaderHoldsGivesTheWidestGrid();
};

void WindowTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("value");
    using K = WindowKey;
    const int none = Qt::NoModifier, alt = Qt::AltModifier, control = Qt::ControlModifier;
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
    QTest::newRow("euro") << int(Qt::Key_unknown) << none << "\u20ac" << int(K::view_message) << int(platform::WM_CHAR) << 0x20AC;
    QTest::newRow("beyond the plane") << int(Qt::Key_unknown) << none << "\U0001F600" << int(K::view_message)
                                      << int(platform::WM_CHAR) << 0x1F600;
    QTest::newRow("control code") << int(Qt::Key_unknown) << none << "\x01" << int(K::none) << 0 << 0;
    QTest::newRow("delete code") << int(Qt::Key_unknown) << none << "\x7f" << int(K::none) << 0 << 0;
    QTest::newRow("ctrl o") << int(Qt::Key_O) << control << "\x0f" << int(K::control_letter) << 0 << int('o');
    QTest::newRow("alt x") << int(Qt::Key_X) << alt << "x" << int(K::alt_letter) << 0 << int('x');
    QTest::newRow("ctrl alt x") << int(Qt::Key_X) << (control | alt) << "" << int(K::none) << 0 << 0;
    QTest::newRow("alt digit") << int(Qt::Key_1) << alt << "1" << int(K::none) << 0 << 0;
    QTest::newRow("f10") << int(Qt::Key_F10) << none << "" << int(K::f10) << 0 << 0;
}

void WindowTest::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, message);
    QFETCH(int, value);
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
    QTest::newRow("options") << QStringList{"--strict", "--ascii", "--seed=7", "--window", "tale.z5"}
                             << QStringList{"--seed", "7", "--strict", "--ascii", "--", "tale.z5"};
    QTest::newRow("batch options left out") << QStringList{"--window", "--width", "100", "--status"} << QStringList{};
}

void WindowTest::tellmoorHandsTheWindowItsStoryAndOptions() {
    QFETCH(QStringList, command_line);
    QFETCH(QStringList, window_gets);
    std::vector<std::string> words{"tellmoor"};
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
    const std::pair<char32_t, bool> cases[] = {
        {U'A', true},      {U'\u00e9', true}, {U'\u20ac', true},  // letters, accented, the euro sign
        {U'\u2502', true},  // box drawing
        {0x1B, false},     {0x7F, false},     {0x85, false},       // control codes
        {U'\u0301', false},  // a combining accent
        {U'\u4e2d', false},  // an ideograph: not in the font, and two cells wide
        {U'\U0001F600', false},  // beyond the 16 bits of a cell
    };
    WindowSession session;
    for (auto [character, shown] : cases)
        QVERIFY2(session.Backend().ShowsCharacter(character) == shown, qPrintable(QString::number(uint(character), 16)));
}

void WindowTest::cellsAreWholePixelsAtLeastAsWideAsAGlyph() {
    FontTable fonts;
    for (int height : {0, 13, 14, 20}) {
        platform::LogFont font;
        font.height = height;
        for (bool bold : {false, true}) {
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
    QVERIFY(fonts.FaceOf(fonts.Create(small)).font.pixelSize() < fonts.FaceOf(0).font.pixelSize());
}

void WindowTest::dialogUnitsArePlacedByTheFont() {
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
        QVERIFY(label && name && list);
        QVERIFY(name->x() > label->x() && name->geometry().intersects(QRect(0, label->y(), dialog->width(), 1)));
        QVERIFY(list->geometry().bottom() <= name->y() + 1);
        checked = true;
        dialog->reject();
    });
    session.Backend().RunCommand(command_edit_macros);
    QVERIFY(session.WaitUntil([&] { return checked && !QApplication::activeModalWidget(); }));
}

void WindowTest::aStoryIsOpenedThroughTheFileMenu() {
    WindowSession session;
    session.Start(Settings("CurrentDir=" + session.Folder() + "\n"));
    QCOMPARE(session.Backend().Window().windowTitle(), QStringLiteral("Tellmoor"));
    QVERIFY(session.PopupButton("Options"));
    QVERIFY(session.ToolButton(command_about));
    QCOMPARE(session.ToolButton(command_about)->toolTip(), QStringLiteral("About"));

    // The open dialog lists every file and opens in the folder the settings name.
    QString folder_shown, filters;
    QVERIFY(session.OpenStory("lantern.z5", "A cold morning", [&](QFileDialog* dialog) {
        folder_shown = dialog->directory().absolutePath();
        filters = dialog->nameFilters().join(";");
    }));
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
    QVERIFY(session.WaitUntil([&] { return session.Screen().count(">take note") == 2; }));
    session.Key(Qt::Key_Escape);
    QVERIFY(session.WaitForPrompt());
    // Tab is typed into the line, where it completes a word, and does not move the focus.
    session.Type("x lan");
    session.Key(Qt::Key_Tab);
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
    QRect cell(taken.x() - view.CellWidth() / 2, taken.y() - view.CellHeight() / 2, view.CellWidth(), view.CellHeight());
    QVERIFY(dark_share(picture, cell) > 0.05);
    QCOMPARE(dark_share(picture, cell.translated(8 * view.CellWidth(), 0)), 0.0);  // after "Taken."
    int row, column;
    view.GetCursor(row, column);
    QRect caret(column * view.CellWidth(), row * view.CellHeight(), view.CellWidth(), view.CellHeight());
    QVERIFY(dark_share(picture, caret) > 0.9);
}

void WindowTest::aToolButtonThenAClickOnAWordMakeTheCommand() {
    WindowSession session;
    session.Start();
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    QTest::mouseClick(session.ToolButton(command_look), Qt::LeftButton);
    QVERIFY(session.WaitFor(">Look"));
    QVERIFY(session.TapText("note here"));
    QVERIFY(session.WaitFor("Someone left you a note"));
    QVERIFY(session.WaitFor(">Look at note"));

    QVERIFY(session.WaitForPrompt());
    QTest::mouseClick(session.ToolButton(command_take), Qt::LeftButton);
    QVERIFY(session.WaitFor(">Take"));
    // The second half of a word is the whole word.
    QPoint note;
    QVERIFY(session.Find("note here", note));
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
    const QRect compass(180, 20, 49, 49);
    QImage shown = view_widget.Picture();
    QCOMPARE(shown.devicePixelRatio(), expected_ratio);
    QCOMPARE(shown.width(), int(std::ceil(session.ViewWidget().width() * expected_ratio)));

    // (178, 25) is on the left edge: a word tap, which sends the empty line.
    session.Tap(QPoint(200, 25));
    QVERIFY(session.WaitFor(">North"));
    QVERIFY(session.WaitFor("An overgrown garden."));
    QVERIFY(session.WaitForPrompt());
    session.Type("so");
    session.Tap(QPoint(200, 40));  // the centre sends nothing
    session.Tap(QPoint(190, 25));  // appended to what is typed
    QVERIFY(session.WaitFor(">soNorthWest"));

    // Hidden from the File menu, the picture goes and the taps are word taps again.
    QVERIFY(session.WaitForPrompt());
    QImage with_compass = view_widget.Picture().copy();
    QVERIFY(session.Choose("File", "Show Compass"));
    QVERIFY(session.WaitUntil([&] { return user_options.show_compass == 0; }));
    QImage without = view_widget.Picture();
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

    menu = session.OpenPopup("Options");
    QVERIFY(session.Item(menu, "Use Bold Font")->isChecked());
    // The small font, then the terminal font takes its mark; Alt and O open the popup.
    menu->close();
    QVERIFY(session.Choose("Options", "Use Small Font"));
    QVERIFY(session.WaitUntil([] { return user_options.font_height == 14; }));
    QVERIFY(session.Choose("Options", "Use Terminal Font"));
    QVERIFY(session.WaitUntil([] { return user_options.font_height == 13; }));
    session.Key(Qt::Key_O, Qt::AltModifier);
    menu = nullptr;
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
        text = label_text(dialog, about_story_text);
        click_button(dialog, "OK");
    });
    QTest::mouseClick(session.ToolButton(command_about), Qt::LeftButton);
    QVERIFY(session.WaitUntil([&] { return !text.isEmpty() && !QApplication::activeModalWidget(); }));
    QVERIFY(version_shown);
    QVERIFY(icon_shown);
    QVERIFY2(text.startsWith("Compiled: "), qPrintable(text));

    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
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
        QTest::mouseClick(dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(macro_name)), Qt::LeftButton);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(macro_name)), "inv");
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(macro_action)), "inventory");
        click_button(dialog, "Add");
        QCOMPARE(list->count(), 2);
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
    session.Type("xyz");  // the macro's line replaces what is typed
    QMenu* menu = session.OpenPopup("Macro");
    QVERIFY(session.Item(menu, "Macro1") && session.Item(menu, "Edit Macros"));
    menu->close();
    QVERIFY(session.Choose("Macro", "inv"));
    QVERIFY(session.WaitFor(">inventory"));
    QVERIFY(session.WaitFor("You are carrying a note."));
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
        QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    session.Type("save");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("Ok."));
    QCOMPARE(offered, QStringLiteral("lantern.sav"));
    QVERIFY(QFile::exists(session.Folder() + "/lantern.sav"));

    QVERIFY(session.WaitForPrompt());
    session.Type("drop note");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("Dropped."));
    QVERIFY(session.WaitForPrompt());
    session.WhenShown<QFileDialog>([&](QFileDialog* dialog) {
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
    session.Start();
    QVERIFY(session.OpenLantern());
    QVERIFY(session.WaitForPrompt());
    CVorlixCEView& view = session.App().View();
    QWidget& window = session.Backend().Window();
    window.resize(window.width() - 20 * view.CellWidth(), window.height());
    QVERIFY(session.WaitUntil([&] { return view.IsBlockedForInput() && view.GetColumns() == 60; }));
    session.Type("look");
    session.Key(Qt::Key_Return);
    QVERIFY(session.WaitFor("\ntrapdoor is set into the flagstones."));
}

void WindowTest::aWindowWiderThanTheHeaderHoldsGivesTheWidestGrid() {
    WindowSession session;
    session.Start();
    QWidget& window = session.Backend().Window();
    window.resize(300 * 8, window.height());
    QVERIFY(session.WaitUntil([&] { return session.ViewWidget().width() == 300 * 8; }));
    QVERIFY(session.OpenLantern());
    QCOMPARE(session.App().View().GetColumns(), 255);
    QCOMPARE(int(header.screen_cols), 255);
}

// Qt's own settings (the file dialog's recent folders) go to a temporary folder too.
int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
