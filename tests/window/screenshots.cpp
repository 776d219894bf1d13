// screenshots.cpp: renders the window to PNG files in a folder: idle, Lantern in play with
// the compass, the About box over the story, and the Options popup with its check marks.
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

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tellmoor_window_screenshots FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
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
    return ok && about_saved ? 0 : 1;
}
