/*
 * Tests how platform code reports file errors and opens or closes tables. reportFileError shows
 * one critical box. systemFailure turns a system error into a FileErrorCode plus a Russian reason.
 * openTable and openTableWith count nested opens, show each failure in a box and return its code.
 * On stale keys, openTableWith rebuilds them and tries the open once more. Each test gets an empty
 * TempFolder from init, and a MessageDouble alive in the test records the boxes so they can be
 * checked.
 */
#include "platform/ErrorReporter.h"
#include "platform/Table.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <unistd.h>

using platform::FileError;
using platform::FileErrorCode;
using platform::Icon;

namespace {

// The record type of the table under test: a Long ID and a 20-character NAME, with the key KEYID
// on ID.
struct probe
{
    int ID = 0;
    QString NAME;
    static const platform::Layout& layout()
    {
        // Built once, on the first call, as a function-local static, so every Table<probe> shares
        // the same Layout.
        static const platform::Layout L = platform::LayoutOf<probe>("probe", "PRB", platform::Driver::Dat)
                                              .field("ID", &probe::ID, platform::Long)
                                              .field("NAME", &probe::NAME, platform::Str(20))
                                              .key("KEYID", {"ID"})
                                              .build();
        return L;
    }
};

// A record with other fields; its records written to PROBE.DAT give a file that a Table<probe>
// must refuse with LayoutMismatch.
struct other
{
    int ID = 0;
    static const platform::Layout& layout()
    {
        static const platform::Layout L = platform::LayoutOf<other>("other", "OTH", platform::Driver::Dat)
                                              .field("ID", &other::ID, platform::Long)
                                              .build();
        return L;
    }
};

// Open functions throw this to act out an index that must be rebuilt; openTableWith catches it by
// its code.
FileError staleKeys(const platform::TableBase& t)
{
    return FileError(FileErrorCode::KeysMustBeRebuilt, t.label(), t.path());
}

} // namespace

class TstErrorReporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void reportNamesTableFileAndNumber();
    void systemFailureSaysWhyInRussian_data();
    void systemFailureSaysWhyInRussian();
    void missingFileIsCreated();
    void opensNestAndCloseByCount();
    void failedOpenIsShownAndReturned_data();
    void failedOpenIsShownAndReturned();
    void staleKeysAreRebuiltThenOpened();
    void keysStillStaleAfterRebuild();
    void rebuildThatFailsIsShown();
    void readOnlyOpenIsNoticedOnce();
    void writeProtectedFileOpensForReading();

private:
    // Replaced in init before each test function, so no test sees files left by another.
    std::unique_ptr<TempFolder> m_dir;
};

void TstErrorReporter::init()
{
    m_dir = std::make_unique<TempFolder>();
    QVERIFY(m_dir->isValid());
}

void TstErrorReporter::reportNamesTableFileAndNumber()
{
    MessageDouble boxes;
    const QString path = m_dir->filePath("2015/F0030.dat");
    // The text must carry the label, the path in native separators and the number 40; each is
    // checked only as a substring.
    platform::reportFileError(FileError(FileErrorCode::DuplicateKey, "otchet", path));
    QCOMPARE(boxes.count(), 1);
    const RecordedMessage m = boxes.last();
    QCOMPARE(m.caption, QString("Ошибка файла"));
    QCOMPARE(m.icon, Icon::Critical);
    QCOMPARE(m.buttons, QString("&OK"));
    for (const QString& part : {QString("otchet"), QDir::toNativeSeparators(path), QString("40")})
        QVERIFY2(m.text.contains(part), qPrintable(m.text));
}

void TstErrorReporter::systemFailureSaysWhyInRussian_data()
{
    // Each errno row gives the code and reason expected from systemFailure: EACCES, EROFS and
    // EBUSY give AccessDenied, the rest FileSystemError. The EPROTO row shows an unlisted error
    // getting the general reason with its number.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    const int denied = int(FileErrorCode::AccessDenied), failed = int(FileErrorCode::FileSystemError);
    QTest::newRow("no rights") << EACCES << denied << "нет прав на файл или его папку";
    QTest::newRow("read-only disk") << EROFS << denied << "диск защищён от записи";
    QTest::newRow("busy") << EBUSY << denied << "файл занят другой программой";
    QTest::newRow("disk full") << ENOSPC << failed << "на диске нет места";
    QTest::newRow("a folder in its place") << EISDIR << failed << "на месте файла находится папка";
    QTest::newRow("another disk") << EXDEV << failed << "файл нельзя перенести на другой диск";
    QTest::newRow("any other") << EPROTO << failed << QString("ошибка файловой системы, код %1").arg(EPROTO);
}

// The user reads the reason in Russian, never the system's own words, and advice that fits it.
void TstErrorReporter::systemFailureSaysWhyInRussian()
{
    QFETCH(int, error);
    QFETCH(int, code);
    QFETCH(QString, reason);
    // system_category makes the value be read as the operating system's errno, as it would come
    // from a failed call.
    const std::error_code e(error, std::system_category());
    const QString path = m_dir->filePath("U1015012.dat");
    const FileError f = platform::systemFailure(e, "Otchet2", path, "файл не удалось переименовать");
    QCOMPARE(int(f.code()), code);
    // The caller's action and the reason are joined by ": " in that order.
    QCOMPARE(f.detail(), "файл не удалось переименовать: " + reason);
    QVERIFY2(!f.message().contains(QString::fromStdString(e.message())), qPrintable(f.message()));
    // Room on the disk is advised only where the disk is full.
    QCOMPARE(f.message().contains("место на диске"), error == ENOSPC);
}

void TstErrorReporter::missingFileIsCreated()
{
    MessageDouble boxes;
    boxes.setStrict(true);
    // Named without an extension: the check for WWOD.DAT shows openTable adds it and creates the
    // missing file, which a table may do unless setMayCreate(false).
    platform::Table<probe> t(m_dir->filePath("WWOD"));
    QCOMPARE(platform::openTable(t), 0);
    QVERIFY(t.isOpenOnDisk());
    QVERIFY(!t.readOnly());
    QVERIFY(m_dir->exists("WWOD.DAT"));
    platform::closeTable(t);
    QVERIFY(!t.isOpen());
}

void TstErrorReporter::opensNestAndCloseByCount()
{
    MessageDouble boxes;
    boxes.setStrict(true);
    platform::Table<probe> t(m_dir->filePath("PROBE"));
    // The second open only counts up. Only the second close below takes the file off the disk.
    QCOMPARE(platform::openTable(t), 0);
    QCOMPARE(platform::openTable(t), 0);
    platform::closeTable(t);
    QVERIFY(t.isOpenOnDisk());
    platform::closeTable(t);
    QVERIFY(!t.isOpenOnDisk());
    platform::closeTable(t); // one close too many changes nothing and says nothing
    QVERIFY(!t.isOpen());
}

void TstErrorReporter::failedOpenIsShownAndReturned_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::newRow("folder missing") << "no folder" << int(FileErrorCode::PathNotFound);
    QTest::newRow("may not be created") << "no create" << int(FileErrorCode::FileNotFound);
    QTest::newRow("not a table file") << "garbage" << int(FileErrorCode::InvalidDataFile);
    QTest::newRow("another table's file") << "other" << int(FileErrorCode::LayoutMismatch);
}

void TstErrorReporter::failedOpenIsShownAndReturned()
{
    QFETCH(QString, fixture);
    QFETCH(int, code);
    // The fixture decides what the open meets: a path inside a folder 1999 that does not exist, a
    // missing file that may not be created, 4096 bytes of 'x', or records of another layout.
    QString name = m_dir->filePath("PROBE.DAT");
    if (fixture == "no folder")
        name = m_dir->filePath("1999/PROBE.DAT");
    if (fixture == "garbage")
        m_dir->writeFile("PROBE.DAT", QByteArray(4096, 'x'));
    if (fixture == "other")
        m_dir->writeRecords<other>("PROBE.DAT", {other{1}});
    platform::Table<probe> t(name);
    // Only "no create" forbids making the file, so there a missing file gives FileNotFound instead
    // of being created.
    t.setMayCreate(fixture != "no create");
    MessageDouble boxes;
    QCOMPARE(platform::openTable(t), code);
    QVERIFY(!t.isOpen());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().caption, QString("Ошибка файла"));
    QVERIFY2(boxes.last().text.contains("probe"), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QString::number(code)), qPrintable(boxes.last().text));
    // A failed open must not make the missing folder on its way.
    QVERIFY(!m_dir->exists("1999"));
}

void TstErrorReporter::staleKeysAreRebuiltThenOpened()
{
    m_dir->writeRecords<probe>("PROBE.DAT", {probe{1, "a"}, probe{2, "b"}});
    const QString file = m_dir->filePath("PROBE.DAT");
    // Dated three days back, so that a modification time later than two days ago can only come
    // from the rebuild writing the file anew.
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    platform::Table<probe> t(file);
    int opens = 0;
    MessageDouble boxes;
    // The first call throws stale keys and the wrapper rebuilds them. The second call opens, so
    // opens ends at 2 and the result is 0.
    const int result = platform::openTableWith(t, [&opens](platform::TableBase& table) {
        if (++opens == 1)
            throw staleKeys(table);
        table.open();
    });
    QCOMPARE(result, 0);
    QCOMPARE(opens, 2);
    QVERIFY(t.isOpenOnDisk());
    QCOMPARE(t.records(), 2);
    QVERIFY(QFileInfo(file).lastModified() > longAgo.addDays(1)); // the file was written anew
    // The one box is the notice of the rebuild itself; the successful open that follows shows
    // none.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().caption, QString("Перестроение ключей"));
    QVERIFY(boxes.last().text.contains("probe"));
}

void TstErrorReporter::keysStillStaleAfterRebuild()
{
    m_dir->writeRecords<probe>("PROBE.DAT", {probe{1, "a"}});
    platform::Table<probe> t(m_dir->filePath("PROBE.DAT"));
    int opens = 0;
    MessageDouble boxes;
    // Every call throws, so after one rebuild and one retry the wrapper gives up. It returns
    // KeysMustBeRebuilt and adds an error box to the rebuild notice.
    const int result = platform::openTableWith(t, [&opens](platform::TableBase& table) {
        ++opens;
        throw staleKeys(table);
    });
    QCOMPARE(result, int(FileErrorCode::KeysMustBeRebuilt));
    QCOMPARE(opens, 2); // tried once more, never in a loop
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.messages().at(1).caption, QString("Ошибка файла"));
    QVERIFY(!t.isOpen());
}

void TstErrorReporter::rebuildThatFailsIsShown()
{
    // Garbage that cannot be rebuilt: the rebuild's own failure, InvalidDataFile, is returned in
    // place of the stale-keys code.
    m_dir->writeFile("PROBE.DAT", QByteArray(4096, 'x'));
    platform::Table<probe> t(m_dir->filePath("PROBE.DAT"));
    MessageDouble boxes;
    const int result = platform::openTableWith(t, [](platform::TableBase& table) { throw staleKeys(table); });
    QCOMPARE(result, int(FileErrorCode::InvalidDataFile));
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().caption, QString("Ошибка файла"));
    QVERIFY(!t.isOpen());
}

void TstErrorReporter::readOnlyOpenIsNoticedOnce()
{
    m_dir->writeRecords<probe>("PROBE.DAT", {probe{1, "a"}});
    platform::Table<probe> t(m_dir->filePath("PROBE.DAT"));
    // Opens the table for reading only. The wrapper notices the read-only state and warns with a
    // "Внимание" box naming the table.
    const auto forReading = [](platform::TableBase& table) { table.openForeign(false); };
    MessageDouble boxes;
    QCOMPARE(platform::openTableWith(t, forReading), 0);
    QVERIFY(t.readOnly());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().caption, QString("Внимание"));
    QVERIFY(boxes.last().text.contains("только для чтения"));
    QVERIFY(boxes.last().text.contains("probe"));
    // The nested open of a table already open read-only adds no box, so the count stays at 1.
    QCOMPARE(platform::openTableWith(t, forReading), 0); // a nested open of the same file
    QCOMPARE(boxes.count(), 1);
}

void TstErrorReporter::writeProtectedFileOpensForReading()
{
    // Root is not stopped by permission bits, so the file would open for writing and the test
    // would prove nothing.
    if (geteuid() == 0)
        QSKIP("root may write every file");
    m_dir->writeRecords<probe>("PROBE.DAT", {probe{1, "a"}});
    const QString file = m_dir->filePath("PROBE.DAT");
    // Without write permission, openTable still succeeds; the table falls back to read-only and
    // the user is told so once.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
    platform::Table<probe> t(file);
    MessageDouble boxes;
    QCOMPARE(platform::openTable(t), 0);
    QVERIFY(t.readOnly());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains("только для чтения"));
}

QTEST_MAIN(TstErrorReporter)
#include "tst_errorreporter.moc"
