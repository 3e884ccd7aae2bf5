#include "platform/TxtFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::Codepage;
using platform::FileError;
using platform::FileErrorCode;
using platform::TxtFile;

Q_DECLARE_METATYPE(platform::Codepage)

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

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    void writeBytes(const QString& name, const QByteArray& bytes) const;
    QByteArray readBytes(const QString& name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstTxtFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstTxtFile::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TstTxtFile::readBytes(const QString& name) const
{
    QFile f(path(name));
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
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("blank lines kept") << QByteArray("a\n\n\r\nb\n") << QStringList{"a", "", "", "b"};
    QTest::newRow("lone cr stays in the line") << QByteArray("a\rb\n") << QStringList{"a\rb"};
    QTest::newRow("trailing blanks kept") << QByteArray("a  \r\n") << QStringList{"a  "};
    QTest::newRow("300 characters cut to 255")
        << (a300.toLatin1() + "\r\nnext\r\n") << QStringList{a300.left(255), "next"};
    QTest::newRow("exactly 255") << QByteArray(255, 'b') << QStringList{QString(255, u'b')};
}

void TstTxtFile::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    writeBytes("in.txt", bytes);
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
    QCOMPARE(readBytes("out.txt"), "first\r\n\r\n" + QByteArray(255, 'x') + "\r\n");
}

void TstTxtFile::openAppendsAfterReading()
{
    writeBytes("log.txt", "one\ntwo");
    TxtFile file;
    file.setName(path("log.txt"));
    file.open();
    QString line;
    QVERIFY(file.next(line));
    file.add("three"); // appends at the end, not at the reading position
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
    QCOMPARE(platform::readLines(path("ru.txt"), cp), QStringList{text});
    platform::writeLines(path("ru2.txt"), {text}, cp);
    QCOMPARE(readBytes("ru2.txt"), bytes);
}

void TstTxtFile::refusedLines_data()
{
    QTest::addColumn<Codepage>("cp");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mentioned");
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
    file.add("kept");
    try {
        file.add(line);
        QFAIL("the line was written");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::ValueOutOfRange);
        QVERIFY2(e.detail().contains(mentioned), qPrintable(e.detail()));
    }
    file.add("after");
    file.close();
    QCOMPARE(readBytes("bad.txt"), QByteArray("kept\r\nafter\r\n"));
}

void TstTxtFile::closedFile()
{
    TxtFile file;
    QString line;
    try {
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
    platform::writeLines(path("w.txt"), {"a", "", QString(256, u'z')});
    QCOMPARE(readBytes("w.txt"), "a\r\n\r\n" + QByteArray(255, 'z') + "\r\n");
    platform::writeLines(path("empty.txt"), {});
    QCOMPARE(readBytes("empty.txt"), QByteArray());
}

void TstTxtFile::writeLinesLeavesOldFileOnFailure()
{
    writeBytes("keep.txt", "old\r\n");
    QVERIFY_THROWS_EXCEPTION(FileError,
                             platform::writeLines(path("keep.txt"), {"new", "5€", "more"}, Codepage::Oem866));
    QCOMPARE(readBytes("keep.txt"), QByteArray("old\r\n"));
    QVERIFY_THROWS_EXCEPTION(FileError, platform::writeLines(path("fresh.txt"), {"\u4E2D"}));
    QVERIFY(!QFile::exists(path("fresh.txt")));
    try {
        platform::writeLines(path("nofolder/x.txt"), {"a"});
        QFAIL("wrote into a missing folder");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::PathNotFound);
    }
    QVERIFY(!QDir(path("nofolder")).exists());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

QTEST_GUILESS_MAIN(TstTxtFile)
#include "tst_txtfile.moc"
