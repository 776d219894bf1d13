// screenshots.cpp: renders the window to PNG files in a folder: idle, Lantern in play with
// the compass, the About box over the story, the Options popup with its check marks, a
// selection, bigger text, a wide window with its margins, the colours of the test stories, and
// the small font's styles.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <cstdio>

#include "tests/window/window_session.h"

namespace {

// The window as the screen shows it, with a dialog or a popup over it.
QImage window_picture(QWidget& window, QWidget* above = nullptr) {
    QImage picture = window.grab().toImage();
    if (above) {
        QPainter painter(&picture);
        QPoint place = above->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
        if (qobject_cast<QDialog*>(above)) place = QPoint((window.width() - above->width()) / 2, (window.height() - above->height()) / 3);
        painter.drawPixmap(place, above->grab());
    }
    return picture;
}

bool save(const QImage& picture, const QString& path) {
    bool saved = picture.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

void type_line(WindowSession& session, const QString& line) {
    session.WaitForPrompt();
    session.Type(line);
    session.Key(Qt::Key_Return);
}

// A story of the corpus with the settings given, once it shows its last text after the line.
bool corpus_picture(const QDir& folder, const QString& settings, const QString& story, const QString& first_text,
                    const QString& line, const QString& last_text, const QString& file) {
    WindowSession session;
    session.Start(settings);
    bool ok = session.OpenStory(session.CorpusStory(story), first_text);
    session.Type(line);
    session.Key(Qt::Key_Return);
    ok = session.WaitFor(last_text) && ok;
    session.Picture();
    return save(window_picture(session.Backend().Window()), folder.filePath(file)) && ok;
}

// Lantern: idle, a popup, in play, the About box, a selection, bigger text, a wide window.
bool lantern(const QDir& folder) {
    WindowSession session;
    session.Start();
    QWidget& window = session.Backend().Window();
    bool ok = save(window_picture(window), folder.filePath(QStringLiteral("idle.png")));

    QMenu* options = session.OpenPopup(QStringLiteral("Options"));
    ok = save(window_picture(window, options), folder.filePath(QStringLiteral("menu.png"))) && ok;
    if (options) options->close();

    ok = session.OpenLantern() && ok;
    type_line(session, QStringLiteral("read note"));
    type_line(session, QStringLiteral("north"));
    session.WaitForPrompt();
    session.Type(QStringLiteral("look at the bench"));
    session.WaitFor(QStringLiteral(">look at the bench"));
    QTest::qWait(300);  // the repaint timer's next tick
    ok = save(window_picture(window), folder.filePath(QStringLiteral("story.png"))) && ok;

    bool about_saved = false;
    session.WhenShown<QDialog>([&](QDialog* dialog) {
        about_saved = save(window_picture(window, dialog), folder.filePath(QStringLiteral("dialog.png")));
        dialog->reject();
    });
    session.Choose(QStringLiteral("File"), QStringLiteral("About Tellmoor"));
    WindowSession::WaitUntil([&] { return about_saved; });

    // A sentence dragged over, then the text twice as big, then a window 150 cells wide.
    QPoint from, to;
    QWidget& view = session.ViewWidget();
    if (session.Find(QStringLiteral("Nettles"), from) && session.Find(QStringLiteral("bench,"), to)) {
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&view, to + QPoint(5 * session.App().View().CellWidth(), 0));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to + QPoint(5 * session.App().View().CellWidth(), 0));
    }
    ok = save(window_picture(window), folder.filePath(QStringLiteral("selection.png"))) && ok;
    for (int step = 0; step < 4; ++step) session.Key(Qt::Key_Plus, Qt::ControlModifier);
    session.Key(Qt::Key_Escape);
    type_line(session, QStringLiteral("look"));
    session.WaitForPrompt();
    session.Picture();
    ok = save(window_picture(window), folder.filePath(QStringLiteral("bigger.png"))) && ok;
    session.Key(Qt::Key_0, Qt::ControlModifier);
    window.resize(150 * session.App().View().CellWidth(), window.height());
    type_line(session, QStringLiteral("look"));
    session.WaitForPrompt();
    session.Picture();
    ok = save(window_picture(window), folder.filePath(QStringLiteral("wide.png"))) && ok;
    return ok && about_saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tellmoor_window_screenshots FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    bool ok = lantern(folder);
    const QString etude = QStringLiteral("tests/etude/etude.z5");
    ok = corpus_picture(folder, {}, QStringLiteral("tests/etude/gntests.z5"), QStringLiteral("Colours"), QStringLiteral("4"),
                        QStringLiteral("(Default colours.)"), QStringLiteral("gntests-colours.png")) && ok;
    ok = corpus_picture(folder, {}, etude, QStringLiteral("TerpEtude"), QStringLiteral("5"), QStringLiteral(": White"),
                        QStringLiteral("etude-colours.png")) && ok;
    // The small font with text styles.
    ok = corpus_picture(folder, QStringLiteral("[Defaults]\nFontHeight=14\nFontWidth=8\nUseStyles=1\n"), etude,
                        QStringLiteral("TerpEtude"), QStringLiteral("4"), QStringLiteral("End of styles test."),
                        QStringLiteral("small-font.png")) && ok;
    return ok ? 0 : 1;
}
