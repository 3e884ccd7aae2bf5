/*
 * Tests TxtFile and the readLines/writeLines helpers: how lines are split and cut to 255
 * characters, how create empties a file and open appends, both writing CRLF, how the Cyrillic code
 * pages round-trip and refuse characters they lack, and what FileError carries for missing files,
 * closed files and failed writes. For permission and full-disk refusals the test program starts
 * itself again with "--refusal-child", as an ordinary user, and compares the three lines that
 * child prints. init gives every test function and data row a fresh temporary folder, and all
 * names resolve inside it.
 */
#include "platform/TxtFile.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using platform::Codepage;
using platform::FileError;
using platform::FileErrorCode;
using platform::TxtFile;

// Registering Codepage lets it serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(platform::Codepage)

namespace {

// The child's file may grow to 4 bytes, and a write past them fails rather than ending it.
void limitFileSize()
{
#ifdef Q_OS_UNIX
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 4 bytes, so the child cannot raise it again; only refusalChild
    // calls this, so the test process keeps no limit.
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
#endif
}

// A child's step on the file c12_25.txt of `folder`: it prints the code, the reason and the
// message of the step's refusal, a line each, and exits 0; 1 when nothing was refused.
int refusalChild(const QString& step, const QString& folder)
{
    // Same name as the file the parent prepares in refusalsSayTheRealCauseInRussian.
    const QString path = QDir(folder).filePath(QStringLiteral("c12_25.txt"));
    TxtFile file;
    file.setName(path);
    // Set before the step runs, so it covers both the writeLines and the add rows.
    if (step.endsWith(QLatin1String("past the limit")))
        limitFileSize();
    // Steps are matched by prefix: "write lines past the limit" takes the writeLines branch, and
    // "add past the limit" opens the existing file and then appends one line.
    try {
        if (step.startsWith(QLatin1String("write lines")))
            platform::writeLines(path, {QStringLiteral("строка контроля")});
        else if (step == QLatin1String("create"))
            file.create();
        else
            file.open();
        if (step.startsWith(QLatin1String("add")))
            file.add(QStringLiteral("строка протокола"));
    } catch (const FileError& e) {
        // UTF-8, so the parent's fromUtf8 reads the Russian text back; there is no newline after
        // the message, which is why the parent's split yields exactly three parts.
        std::fputs(
            QStringLiteral("%1\n%2\n%3").arg(e.number()).arg(e.detail(), e.message()).toUtf8().constData(),
            stdout);
        return 0;
    }
    // The step went through, and the parent's check of exit code 0 reports that as a failure.
    return 1;
}

} // namespace

class TstTxtFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void reading_data();
    void reading();
    void missingFile_data();
    void missingFile();
    void createReplacesAndAddsCrlf();
    void openAppendsAfterReading();
    void cyrillicRoundTrip_data();
    void cyrillicRoundTrip();
    void refusedLines_data();
    void refusedLines();
    void closedFile();
    void writeLinesWrites();
    void writeLinesLeavesOldFileOnFailure();
    void refusalsSayTheRealCauseInRussian_data();
    void refusalsSayTheRealCauseInRussian();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    void writeBytes(const QString& name, const QByteArray& bytes) const;
    QByteArray readBytes(const QString& name) const;

    // Replaced in init, so the previous test's folder is removed and every run starts empty.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstTxtFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Bytes go to disk unchanged, so a test fixes line endings and encodings exactly; a failing
// QVERIFY here only leaves this helper but still fails the running test.
void TstTxtFile::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TstTxtFile::readBytes(const QString& name) const
{
    QFile f(path(name));
    // A missing file reads as "<missing>", never as the empty array an empty file gives.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void TstTxtFile::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QString a300(300, u'a');
    QTest::newRow("crlf") << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two"};
    QTest::newRow("lf") << QByteArray("one\ntwo\n") << QStringList{"one", "two"};
    QTest::newRow("mixed") << QByteArray("one\r\ntwo\nthree\r\n") << QStringList{"one", "two", "three"};
    QTest::newRow("last line without end") << QByteArray("one\r\ntwo") << QStringList{"one", "two"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // One CRLF alone gives one empty line, while the empty file above gives none.
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("blank lines kept") << QByteArray("a\n\n\r\nb\n") << QStringList{"a", "", "", "b"};
    // Only LF ends a line; CR is dropped only right before LF.
    QTest::newRow("lone cr stays in the line") << QByteArray("a\rb\n") << QStringList{"a\rb"};
    QTest::newRow("trailing blanks kept") << QByteArray("a  \r\n") << QStringList{"a  "};
    // Only the first 255 characters are kept and the rest of that line is dropped, not carried
    // over: "next" is still the second line.
    QTest::newRow("300 characters cut to 255")
        << (a300.toLatin1() + "\r\nnext\r\n") << QStringList{a300.left(255), "next"};
    QTest::newRow("exactly 255") << QByteArray(255, 'b') << QStringList{QString(255, u'b')};
}

void TstTxtFile::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    writeBytes("in.txt", bytes);
    // The whole-file helper and the line-by-line reader must agree on every row.
    QCOMPARE(platform::readLines(path("in.txt")), lines);

    // The statement form reads the same and set() starts again from the first line.
    TxtFile file;
    file.setName(path("in.txt"));
    file.open();
    QString line;
    QStringList read;
    while (file.next(line))
        read << line;
    QCOMPARE(read, lines);
    // After set() the first next() gives the first line again, or false again on an empty file.
    file.set();
    QCOMPARE(file.next(line), !lines.isEmpty());
    if (!lines.isEmpty())
        QCOMPARE(line, lines.first());
    QCOMPARE(readBytes("in.txt"), bytes); // reading changes nothing
}

void TstTxtFile::missingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileErrorCode>("code");
    QTest::newRow("missing file") << "none.txt" << FileErrorCode::FileNotFound;
    QTest::newRow("missing folder") << "nofolder/none.txt" << FileErrorCode::PathNotFound;
}

void TstTxtFile::missingFile()
{
    QFETCH(QString, name);
    QFETCH(FileErrorCode, code);
    TxtFile file;
    file.setName(path(name));
    // A missing file and a missing folder carry different codes, and the path is reported as it
    // was given.
    try {
        file.open();
        QFAIL("a missing file opened");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.path(), path(name));
    }
    QVERIFY(!QFile::exists(path(name))); // open never creates
    QVERIFY(!file.isOpen());
    QVERIFY_THROWS_EXCEPTION(FileError, platform::readLines(path(name)));
    // Only for a missing folder does create fail too, and it makes no folder.
    if (code == FileErrorCode::PathNotFound) {
        QVERIFY_THROWS_EXCEPTION(FileError, file.create());
        QVERIFY(!QDir(path("nofolder")).exists());
    }
}

void TstTxtFile::createReplacesAndAddsCrlf()
{
    writeBytes("out.txt", "old content that must go\n");
    TxtFile file;
    file.setName(path("out.txt"));
    file.create();
    QCOMPARE(readBytes("out.txt"), QByteArray());
    file.add("first");
    file.add("");
    file.add(QString(300, u'x'));
    file.close();
    // create empties the old file; every add, even of an empty line, ends with CRLF, and 300
    // characters are cut to 255.
    QCOMPARE(readBytes("out.txt"), "first\r\n\r\n" + QByteArray(255, 'x') + "\r\n");
}

void TstTxtFile::openAppendsAfterReading()
{
    // No line end after "two", to show how an unterminated last line is handled.
    writeBytes("log.txt", "one\ntwo");
    TxtFile file;
    file.setName(path("log.txt"));
    file.open();
    QString line;
    // Reading stops after "one", so the add below runs with the reading position mid-file.
    QVERIFY(file.next(line));
    file.add("three"); // appends at the end, not at the reading position
    // The appended line becomes readable by the same object once reading reaches the end.
    QVERIFY(file.next(line));
    QCOMPARE(line, QStringLiteral("two"));
    QVERIFY(file.next(line));
    QCOMPARE(line, QStringLiteral("three"));
    QVERIFY(!file.next(line));
    file.close();
    // The unterminated last line is ended first instead of being joined with the new one.
    QCOMPARE(readBytes("log.txt"), QByteArray("one\ntwo\r\nthree\r\n"));
}

void TstTxtFile::cyrillicRoundTrip_data()
{
    QTest::addColumn<Codepage>("cp");
    QTest::addColumn<QByteArray>("bytes");
    // Expected bytes of the same text in each code page, followed by CRLF.
    QTest::newRow("1251") << Codepage::Windows1251 << QByteArray("\xD1\xE2\xEE\xE4 \xB9 1\r\n");
    QTest::newRow("866") << Codepage::Oem866 << QByteArray("\x91\xA2\xAE\xA4 \xFC 1\r\n");
}

void TstTxtFile::cyrillicRoundTrip()
{
    QFETCH(Codepage, cp);
    QFETCH(QByteArray, bytes);
    const QString text = QStringLiteral("Свод № 1");
    TxtFile file(cp);
    file.setName(path("ru.txt"));
    file.create();
    file.add(text);
    file.close();
    QCOMPARE(readBytes("ru.txt"), bytes);
    // Reading back with the same code page must give the original text.
    QCOMPARE(platform::readLines(path("ru.txt"), cp), QStringList{text});
    // writeLines with that code page must give the same bytes as add.
    platform::writeLines(path("ru2.txt"), {text}, cp);
    QCOMPARE(readBytes("ru2.txt"), bytes);
}

void TstTxtFile::refusedLines_data()
{
    QTest::addColumn<Codepage>("cp");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mentioned");
    // A character the code page cannot hold, and a line break inside a line; the error detail must
    // name the offending character or the line break.
    QTest::newRow("euro in 866") << Codepage::Oem866 << QStringLiteral("Итого 5€") << QStringLiteral("€");
    QTest::newRow("box in 1251") << Codepage::Windows1251 << QStringLiteral("╔══") << QStringLiteral("╔");
    QTest::newRow("line end inside") << Codepage::Windows1251 << QStringLiteral("a\r\nb")
                                     << QStringLiteral("перевод строки");
}

void TstTxtFile::refusedLines()
{
    QFETCH(Codepage, cp);
    QFETCH(QString, line);
    QFETCH(QString, mentioned);
    TxtFile file(cp);
    file.setName(path("bad.txt"));
    file.create();
    // Written before the refusal, to show that earlier lines stay.
    file.add("kept");
    try {
        file.add(line);
        QFAIL("the line was written");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::ValueOutOfRange);
        QVERIFY2(e.detail().contains(mentioned), qPrintable(e.detail()));
    }
    // The file stays open after a refusal, the refused line leaves no bytes, and later adds go on
    // normally.
    file.add("after");
    file.close();
    QCOMPARE(readBytes("bad.txt"), QByteArray("kept\r\nafter\r\n"));
}

void TstTxtFile::closedFile()
{
    TxtFile file;
    QString line;
    try {
        // Only the exception matters here; the result is not used.
        file.next(line);
        QFAIL("read from a closed file");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::FileNotOpen);
    }
    QVERIFY_THROWS_EXCEPTION(FileError, file.add("x"));
}

void TstTxtFile::writeLinesWrites()
{
    writeBytes("w.txt", "previous\r\n");
    // The old content is replaced, and 256 characters are cut to 255.
    platform::writeLines(path("w.txt"), {"a", "", QString(256, u'z')});
    QCOMPARE(readBytes("w.txt"), "a\r\n\r\n" + QByteArray(255, 'z') + "\r\n");
    // An empty list still creates the file, empty rather than missing.
    platform::writeLines(path("empty.txt"), {});
    QCOMPARE(readBytes("empty.txt"), QByteArray());
}

void TstTxtFile::writeLinesLeavesOldFileOnFailure()
{
    writeBytes("keep.txt", "old\r\n");
    // The second line cannot be written in 866, so the whole call fails and the old file keeps
    // every byte: no earlier line is written over it.
    QVERIFY_THROWS_EXCEPTION(FileError,
                             platform::writeLines(path("keep.txt"), {"new", "5€", "more"}, Codepage::Oem866));
    QCOMPARE(readBytes("keep.txt"), QByteArray("old\r\n"));
    // A call without a code page that fails on its only line leaves no file behind.
    QVERIFY_THROWS_EXCEPTION(FileError, platform::writeLines(path("fresh.txt"), {"\u4E2D"}));
    QVERIFY(!QFile::exists(path("fresh.txt")));
    try {
        platform::writeLines(path("nofolder/x.txt"), {"a"});
        QFAIL("wrote into a missing folder");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::PathNotFound);
    }
    QVERIFY(!QDir(path("nofolder")).exists());
    // Hidden files are listed too, so anything the failed calls left in the folder would show;
    // keep.txt must be the only file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

void TstTxtFile::refusalsSayTheRealCauseInRussian_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // 0: no file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    // Codes are kept as int because the data column is int.
    const int denied = int(FileErrorCode::AccessDenied), failed = int(FileErrorCode::FileSystemError);
    const QString noRights = QStringLiteral("нет прав на файл или его папку");
    // Folder 0555 lets no one create files in it; file 0200 may be written but not read; 0444 may
    // only be read; the "past the limit" rows need the child's 4-byte limit instead, and the 0666
    // file already holds 5 bytes, so any growth exceeds it.
    QTest::newRow("lines into a folder that may not be written")
        << "write lines" << 0555 << 0 << denied << "файл не создаётся: " + noRights;
    QTest::newRow("the import's log made in such a folder")
        << "create" << 0555 << 0 << denied << "файл не создаётся: " + noRights;
    QTest::newRow("a file that may not be read")
        << "open" << 0755 << 0200 << denied << "файл не открывается: " + noRights;
    QTest::newRow("lines over a file that may not be written")
        << "write lines" << 0777 << 0444 << denied << "файл защищён от записи";
    QTest::newRow("a line added to a file that may only be read")
        << "add" << 0755 << 0444 << denied << "файл открыт только для чтения";
    QTest::newRow("lines the disk does not take")
        << "write lines past the limit" << 0777 << 0 << failed << "файл не записан: на диске нет места";
    QTest::newRow("a line the disk does not take")
        << "add past the limit" << 0777 << 0666 << failed << "строка не записана: на диске нет места";
}

// What the user reads of a text file the system refuses names the real cause in Russian, with
// no word of the system's own, and speaks of room on the disk only where the disk is full. Root
// may do everything: the step runs as an ordinary user.
void TstTxtFile::refusalsSayTheRealCauseInRussian()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, step);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(int, code);
    QFETCH(QString, reason);
    namespace fs = std::filesystem;
    const QString folder = path(QStringLiteral("export"));
    const QString file = QDir(folder).filePath(QStringLiteral("c12_25.txt"));
    QVERIFY(QDir().mkdir(folder));
    // Written by the test process before the modes are narrowed.
    if (fileMode != 0) {
        writeBytes(QStringLiteral("export/c12_25.txt"), "old\r\n");
        fs::permissions(file.toStdString(), fs::perms(fileMode));
    }
    // The temporary folder itself gets 0755 so a user other than its owner can pass through to the
    // export folder.
    fs::permissions(m_dir->path().toStdString(), fs::perms(0755));
    fs::permissions(folder.toStdString(), fs::perms(folderMode));
    // Gives the folder 0755 back on every way out, failures included, so the temporary folder can
    // delete its contents.
    const auto restored = qScopeGuard([&] { fs::permissions(folder.toStdString(), fs::perms(0755)); });
    QProcess child;
    asOrdinaryUser(child);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--refusal-child"), step, folder});
    QVERIFY(child.waitForFinished(20000));
    // An exit code of CouldNotBeOrdinaryUser turns into a skip rather than a failure.
    if (child.exitCode() == CouldNotBeOrdinaryUser)
        QSKIP("cannot run the test program as an ordinary user here");
    QCOMPARE(child.exitCode(), 0);
    const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(said.size(), 3);
    QCOMPARE(said[0].toInt(), code);
    QCOMPARE(said[1], reason);
    const QString message = said[2];
    // The file's native path is removed first because it carries Latin letters of its own; after
    // that, any Latin letter would be text the message did not put in Russian.
    QVERIFY2(
        !QString(message).remove(QDir::toNativeSeparators(file)).contains(QRegularExpression("[A-Za-z]")),
        qPrintable(message));
    // The disk-space wording must appear exactly in the rows whose reason ends in "нет места", and
    // in no other row.
    QCOMPARE(message.contains(QStringLiteral("место на диске")),
             reason.endsWith(QStringLiteral("нет места")));
    if (fileMode != 0) { // the refused step changed nothing
        // Made readable again first, as the 0200 row leaves it unreadable even for its owner.
        fs::permissions(file.toStdString(), fs::perms(0644));
        QCOMPARE(readBytes(QStringLiteral("export/c12_25.txt")), QByteArray("old\r\n"));
    }
#else
    QSKIP("file permissions are tested on Unix");
#endif
}

int main(int argc, char** argv)
{
    // With "--refusal-child step folder", the program runs one step and exits with refusalChild's
    // code instead of running the tests.
    if (argc == 4 && qstrcmp(argv[1], "--refusal-child") == 0)
        return refusalChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TstTxtFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_txtfile.moc"
