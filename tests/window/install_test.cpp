// install_test.cpp: cmake --install into a temporary folder puts the programs, the manual
// page, the desktop entry, the icon and the MIME type on their paths; the MIME type, as the
// desktop's database compiles it, claims story files by name and .dat files only by their
// first bytes.
#include <csignal>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// True only when the program started, ended by itself within two minutes and returned 0. Its
// output goes straight to the test's own, where a failed installation can be read.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A file that cannot be opened reads as empty, so checks on its contents fail, and a poll of it
// simply tries again.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the function returns, so the bytes are written out before anyone looks
// at them. QVERIFY records a failure but returns from this helper only.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// The tests share one installed tree, which main prepares before the object exists, and one
// temporary folder for settings and story files. Qt runs the private slots in the order declared
// and calls the slot ending in _data first to fill the table for its namesake.
class InstallTest : public QObject {
    Q_OBJECT

public:
    explicit InstallTest(const QString& prefix) : m_prefix(prefix) {}

private slots:
    void theFilesGoOnTheirPaths();
    void tellmoorStartsTheWindowBesideIt();
    void aTerminationSignalEndsTheStoryAndKeepsTheSettings();
    void storyFilesAreRecognised_data();
    void storyFilesAreRecognised();

private:
    QString m_prefix;
    QTemporaryDir m_files;
};

void InstallTest::theFilesGoOnTheirPaths() {
    for (const char* path : {"bin/tellmoor", "bin/tellmoor-window", "share/man/man6/tellmoor.6",
                             "share/applications/tellmoor.desktop", "share/mime/packages/tellmoor.xml",
                             "share/icons/hicolor/scalable/apps/tellmoor.svg"})
        QVERIFY2(QFile::exists(m_prefix + "/" + path), path);
    QVERIFY(QFileInfo(m_prefix + "/bin/tellmoor-window").isExecutable());
    QByteArray entry = read_file(m_prefix + "/share/applications/tellmoor.desktop");
    // The line breaks on both sides make the match cover a whole line, so a longer or
    // commented-out entry does not pass.
    QVERIFY(entry.contains("\nExec=tellmoor --window %f\n"));
    QVERIFY(entry.contains("\nMimeType=application/x-zmachine;\n"));
    QVERIFY(entry.contains("\nIcon=tellmoor\n"));
}

// The window program, found beside tellmoor, gets the story: one it cannot open ends it.
void InstallTest::tellmoorStartsTheWindowBesideIt() {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display, and the configuration folder keeps the user's own
    // settings out of the test.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", m_files.filePath("config"));
    process.setProcessEnvironment(environment);
    // The name begins with a dash, so the "--" has to keep it from being taken for an option, all
    // the way to the window program.
    process.start(m_prefix + "/bin/tellmoor", {"--window", "--", "-no such story.z5"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    // The prefix of the message shows that tellmoor-window, not tellmoor, refused the story.
    QVERIFY2(process.readAllStandardError().contains("tellmoor-window: -no such story.z5: cannot open the story file"),
             "no message from tellmoor-window");
}

// The program in play takes SIGTERM as an exit: the story ends, the settings are written, and
// the status says which signal it was.
void InstallTest::aTerminationSignalEndsTheStoryAndKeepsTheSettings() {
    QString story = m_files.filePath("lantern.z5");
    QFile::copy(TELLMOOR_STORIES "/lantern.z5", story);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", m_files.filePath("config"));
    process.setProcessEnvironment(environment);
    process.start(m_prefix + "/bin/tellmoor", {"--window", story});
    QVERIFY(process.waitForStarted());
    // Once the program catches the signal (its handler is in the process's status).
    QString status_path = QStringLiteral("/proc/%1/status").arg(process.processId());
    // The SigCgt line is a hexadecimal mask in which signal n has bit n - 1. SIGTERM is 15, so a
    // mask of 4000 shifted right by 14 gives 1. The 7 skips the label. If the line is absent, as
    // when the process has gone, the result is 0 and the wait goes on.
    auto catches_term = [&] {
        for (const QByteArray& line : read_file(status_path).split('\n'))
            if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        return 0ull;
    };
    // A signal sent before the handler is in place would kill the process by default, and the
    // checks below would fail for a reason of timing alone.
    QVERIFY(QTest::qWaitFor([&] { return catches_term() != 0; }, 60000));
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    // A process killed by the signal would count as a crash. A normal exit with 143, that is 128 +
    // 15, shows that the handler led to an orderly end.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + SIGTERM);
    // Read only after the process has ended, since the settings are written on its way out.
    QVERIFY(read_file(m_files.filePath("config/Vorlix/Tellmoor.ini")).contains("ShowComp=1"));
}

void InstallTest::storyFilesAreRecognised_data() {
    QByteArray story = read_file(TELLMOOR_STORIES "/lantern.z5");
    QByteArray header_without_serial = story.left(64);
    // Bytes 18 to 23 of a story header hold the serial number. The replacement is also six bytes
    // long, so everything else in the 64-byte header keeps its place and only the serial is
    // spoiled.
    header_without_serial.replace(18, 6, "v1.0 \n");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("z5 by name") << "lantern.z5" << story << true;
    // A single byte that is no story header: the name alone must be enough here.
    QTest::newRow("z3 by name, any bytes") << "empty.z3" << QByteArray("?") << true;
    QTest::newRow("zblorb by name") << "tale.zblorb" << QByteArray("FORM") << true;
    // The upper-case name has the same extension as the rows below, so the bytes must decide
    // between them.
    QTest::newRow("dat with a story's header") << "LANTERN.DAT" << story << true;
    QTest::newRow("dat of another kind") << "scores.dat" << QByteArray("name,score\nada,10\n") << false;
    QTest::newRow("dat with a version byte but no serial") << "table.dat" << header_without_serial << false;
    QTest::newRow("dat with a version byte too high") << "blob.dat" << QByteArray(9, '\x09') + "261225" << false;
}

void InstallTest::storyFilesAreRecognised() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, claimed);
    QString path = m_files.filePath(name);
    // The file has to exist under its real name, because the lookup weighs both the name and the
    // contents.
    write_file(path, bytes);
    QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QCOMPARE(type == QStringLiteral("application/x-zmachine"), claimed);
}

// Installs first, then points the MIME database at what was installed and nothing else.
int main(int argc, char** argv) {
    // Declared first and so destroyed last: the installed tree outlasts the application and the
    // tests that use it.
    QTemporaryDir prefix;
    // The second command compiles the installed MIME package into the database that the lookups
    // read. It runs only if the installation succeeded.
    if (!run(QStringLiteral("cmake"), {"--install", TELLMOOR_BUILD_DIR, "--prefix", prefix.path()}) ||
        !run(QStringLiteral("update-mime-database"), {prefix.filePath("share/mime")})) {
        qCritical("installing into %s failed", qPrintable(prefix.path()));
        return 1;
    }
    // Both variables are set before the application and any MIME lookup exist, so no other folders
    // are searched first. The data home names a folder that is never created, which leaves out the
    // user's own types.
    qputenv("XDG_DATA_DIRS", prefix.filePath("share").toLocal8Bit());
    qputenv("XDG_DATA_HOME", prefix.filePath("no-user-data").toLocal8Bit());
    QCoreApplication application(argc, argv);
    InstallTest test(prefix.path());
    return QTest::qExec(&test, argc, argv);
}

#include "install_test.moc"
