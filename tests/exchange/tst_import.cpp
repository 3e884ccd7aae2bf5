// The import of exchange files: the scan of a folder, and the load with its questions, its
// messages, what it deletes and writes, and its log.

#include "ImportFixture.h"
#include "controls/BatchFixture.h"
#include "exchange/ImportOtchet.h"
#include "platform/Codepage.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QtTest>
#include <filesystem>
#include <functional>
#include <utility>

using exchange::ImportFile;
using exchange::ImportScan;
using exchange::ImportTarget;
using importfixture::reportOf;
using importfixture::reports;
using importfixture::writeExchange;

namespace {

// The form 12 records the installation holds before any load, one list per institution. Tests
// compare with them to show a report was left alone.
const QStringList Report101{"1 101 1000 1 10 4 3 1", "1 101 1000 2 6 2 2 1", "1 101 1000 3 4 2 1"};
const QStringList Report102{"1 102 1000 1 5 3 3", "1 102 1000 2 5 3 3"};
const QStringList Report201{"2 201 1000 1 3 1 1", "2 201 1000 2 2 1 1"};

// What a district sends for form 12: new reports of 101 and 102, and institution 0.
const QStringList Sent{"1 101 1000 1 20 8 6 2", "1 101 1000 2 12 4 4 2", "1 102 1000 1 9 1 1",
                       "1 0 1000 1 1 1 1", "1 101 1000 3 8 4 2"};

// Each test gets its own installation and its own folder to scan, so no load touches another
// test's data.
struct Load
{
    batchfixture::Installation inst;
    TempFolder folder;
    // Form 12's report file in the installation's year folder.
    QString f12() const { return inst.year() + "/F0012.dat"; }
    YearFiles year() const { return SetYearFileNames(inst.path(), 2025); }
    // Scans the folder afresh on each call, so a test can change files between scan and load.
    ImportScan scan()
    {
        platform::Progress progress;
        return exchange::scanImportFolder(folder.path(), year(), progress);
    }
    // Scans, marks every file and loads it for the target.
    std::vector<exchange::ImportResult> run(ImportTarget target,
                                            const QDateTime& at = QDateTime::currentDateTime())
    {
        // Every file is marked whatever its form; the load decides what it can take.
        ImportScan s = scan();
        for (ImportFile& f : s.files)
            f.MARK = 1;
        platform::Progress progress;
        // The time is the one the load writes into its protocol.
        return exchange::loadImportFiles(s, target, year(), progress, at);
    }
};

// A target covering every institution of the district found in the files.
ImportTarget allOf(int district, const QString& name = {})
{
    ImportTarget t;
    t.mode = ImportTarget::AllInstitutions;
    t.CODREG = district;
    t.districtName = name;
    return t;
}

// A target of one institution. When consolidated is set, the file's records are summed into that
// institution's report.
ImportTarget chosen(int institution, int district, const QString& districtName, const QString& name,
                    bool consolidated = false)
{
    ImportTarget t;
    t.mode = ImportTarget::Chosen;
    t.CODUCH = institution;
    t.CODREG = district;
    t.districtName = districtName;
    t.institutionName = name;
    t.consolidated = consolidated;
    return t;
}

// Puts a file of these records in the place of `file`, under the size and times it had, as a
// copy that keeps the times does: written over it, or renamed into its place.
void replaceKeepingTimes(const QString& file, const QStringList& records, bool inPlace)
{
    // The replacement is written beside the file first, then copied or renamed into its place.
    const QString made = file + ".new";
    writeExchange(made, records);
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    // The old time is taken before the replacement and put back after it.
    const auto written = std::filesystem::last_write_time(path);
    if (inPlace) {
        QFile from(made), to(file);
        // A failed check returns from this function at once, and the test is marked failed.
        QVERIFY(from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(to.write(from.readAll()) == from.size());
        to.close();
        QVERIFY(from.remove());
    } else {
        std::filesystem::rename(QFile::encodeName(made).toStdString(), path);
    }
    // With the size equal (checked by the caller) and the time restored, only the content tells
    // the files apart.
    std::filesystem::last_write_time(path, written);
}

// Answers as the double does, and runs `atQuestion` when the question before a replacement
// is asked, as if the user took that long to answer.
struct SlowAnswer : MessageDouble
{
    using MessageDouble::MessageDouble;
    std::function<void()> atQuestion;
    int show(const platform::MessageRequest& request) override
    {
        // Only the deletion question triggers the change. std::exchange empties the callback
        // before calling it, so it runs at most once.
        if (atQuestion && request.text.startsWith("УДАЛИТЬ"))
            std::exchange(atQuestion, nullptr)();
        // The answer itself still comes from the double's script.
        return MessageDouble::show(request);
    }
};

// Renders each result as code, KOL and NAMEFOR.
QStringList resultRows(const std::vector<exchange::ImportResult>& rows)
{
    QStringList list;
    for (const exchange::ImportResult& r : rows)
        list << QStringLiteral("%1|%2|%3").arg(r.UNICODFOR.toPlain()).arg(r.KOL).arg(r.NAMEFOR);
    return list;
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scanListsTheExchangeFilesByForm();
    void scanMarksTheInstitutions();
    void scanFindsTheCommonDistrict();
    void oldLayoutGivesItsTwoMessages_data();
    void oldLayoutGivesItsTwoMessages();
    void allInstitutionsReplacesOnlyThisFilesReports();
    void allInstitutionsDeclinedChangesNothing();
    void fileChangedSinceTheScanIsReadAgain();
    void fileReplacedUnderItsOldTimesIsReadAgain_data();
    void fileReplacedUnderItsOldTimesIsReadAgain();
    void fileChangedDuringTheQuestion_data();
    void fileChangedDuringTheQuestion();
    void severalDistrictsSkipTheFile();
    void chosenInstitutionTakesOnlyItsRecords();
    void institutionMissingFromTheFile_data();
    void institutionMissingFromTheFile();
    void consolidatedLoadSumsIntoTheTargetOnly();
    void consolidatedLoadWithoutAnInstitutionIsRefused();
    void recordsThatDoNotFitTheNameMayBeDeclined();
    void repeatedRecordIsLoadedOnceAndNamed_data();
    void repeatedRecordIsLoadedOnceAndNamed();
    void protocolLine();
    void protocolIsAppendedInWindows1251();
    void yearOfTheNameDiffersFromTheWorkingYear();
    void cancelledLoadKeepsTheOldReports();
    void controlsOfALoad();
};

void TestImport::scanListsTheExchangeFilesByForm()
{
    Load l;
    // The expected list gives this file the year 2009 and the lower-case one the year 2005.
    writeExchange(l.folder.filePath("R0019012.dat"), Report101);
    // Lower-case names and extensions are still taken as exchange files.
    writeExchange(l.folder.filePath("r0015030.DAT"), {"1 101 1100 1 5 2 3"});
    writeExchange(l.folder.filePath("W1000300.dat"), {});
    // A file of a form that is off is not offered, though its institutions are still gathered.
    writeExchange(l.folder.filePath("R0015031.dat"), {"101 5001 1000 1 1"}); // form 31 is off this year
    // A report file's name rather than an exchange name; it is listed among the strangers.
    writeExchange(l.folder.filePath("F0012.dat"), {});
    // A text file and a folder that carries an exchange name are ignored entirely.
    l.folder.writeFile("notes.txt", "x");
    l.folder.makeFolder("R0015047.dat");
    const ImportScan s = l.scan();
    QStringList files;
    for (const ImportFile& f : s.files)
        files << QStringLiteral("%1|%2|%3|%4")
                     .arg(f.UNICODFOR.toPlain())
                     .arg(f.YEAR)
                     .arg(QFileInfo(f.PATH).fileName(), f.NAMEFOR.left(8));
    // The name of the other program keeps the year of the entry before it in the folder.
    QCOMPARE(files, QStringList({"3|2009|W1000300.dat|", "12|2009|R0019012.dat|Сведения",
                                 "30|2005|r0015030.DAT|Сведения"}));
    // Four exchange files were found although three are offered; the file of the form that is off
    // makes the fourth.
    QCOMPARE(s.listed, 4);
    // The message for a file of no known form carries its full path.
    QCOMPARE(s.messages, QStringList{"нет такой формы ?" + l.folder.filePath("W1000300.dat")});
    QCOMPARE(s.strangers, QStringList{"F0012.dat"});
    // The institutions of the switched-off form's file are gathered all the same.
    QStringList codes;
    for (const exchange::FoundInstitution& u : s.institutions)
        codes << QString::number(u.COD);
    // 101 is named by two files but listed once; 5001 comes from form 31's file.
    QCOMPARE(codes, QStringList({"101", "5001"}));
    // The files name districts 1 and 101, so there is no common district.
    QCOMPARE(s.commonDistrict, 0);
}

void TestImport::scanMarksTheInstitutions()
{
    Load l;
    // Five records but four institutions, because 101 appears twice.
    writeExchange(l.folder.filePath("R0015012.dat"),
                  {"1 101 1000 1 1", "1 201 1000 1 1", "9 102 1000 1 1", "1 999 1000 1 1", "1 101 1000 2 1"});
    const ImportScan s = l.scan();
    QStringList rows;
    for (const exchange::FoundInstitution& u : s.institutions)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(u.CODREG)
                    .arg(u.NAMEREG)
                    .arg(u.COD)
                    .arg(u.NAMEUCH)
                    .arg(u.BCODREG)
                    .arg(u.offName.join(','));
    QCOMPARE(rows, QStringList({"1|Береговой|101|Береговая ЦРБ|1|", "1|?Береговой|201|Заозерная ЦРБ|2|",
                                "1||999||0|", "9|???|102|Устьинская участковая больница|1|R0015012.dat"}));
    QCOMPARE(s.commonDistrict, 0);
    QVERIFY(s.commonDistrictName.isEmpty());
}

void TestImport::scanFindsTheCommonDistrict()
{
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Report101 + Report102);
    writeExchange(l.folder.filePath("R0015030.dat"), {});
    const ImportScan s = l.scan();
    // Every record is of district 1, and the empty second file adds none, so district 1 is common
    // and named.
    QCOMPARE(s.commonDistrict, 1);
    QCOMPARE(s.commonDistrictName, QString("Береговой"));
    QCOMPARE(s.institutions.size(), 2u);

    // A folder whose only file is empty still lists that file, but finds no institutions and no
    // common district.
    Load empty;
    writeExchange(empty.folder.filePath("R0015012.dat"), {});
    const ImportScan e = empty.scan();
    QCOMPARE(e.files.size(), 1u);
    QVERIFY(e.institutions.empty());
    QCOMPARE(e.commonDistrict, 0);
}

void TestImport::oldLayoutGivesItsTwoMessages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("messages"); // what each message starts with, after the file name
    QTest::newRow("old layout with records")
        << "old" << QStringList{" не читается ERRORCODE=47", " старый формат"};
    QTest::newRow("old layout, empty") << "old empty" << QStringList{" не читается ERRORCODE=47", " пустой"};
    // A file of neither layout: one message, of the layout it has.
    QTest::newRow("damaged") << "damaged" << QStringList{" не читается ERRORCODE=36"};
    QTest::newRow("a value no field holds") << "bad value" << QStringList{" не читается ERRORCODE=36"};
    QTest::newRow("old layout, a value no field holds")
        << "old bad value" << QStringList{" не читается ERRORCODE=36"};
    // A form's own report file copied under an exchange name is another table, so it gives
    // ERRORCODE=47 only.
    QTest::newRow("another table") << "report file" << QStringList{" не читается ERRORCODE=47"};
    // An empty file of the current layout gives only the "пустой" message.
    QTest::newRow("empty") << "empty" << QStringList{" пустой"};
}

void TestImport::oldLayoutGivesItsTwoMessages()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, messages);
    Load l;
    const QString path = l.folder.filePath("R0015012.dat");
    if (kind.startsWith("old")) {
        // Written through the old record type, so the file has the old layout.
        platform::Table<dict::Otchet2_> t(path);
        t.open();
        if (kind != "old empty") {
            dict::Otchet2_ r;
            r.CODUCH = 101;
            t.add(r);
        }
        t.close();
    } else if (kind == "damaged") {
        // SQLite's header followed by filler: the file looks like a database but cannot be read as
        // one.
        l.folder.writeFile("R0015012.dat", QByteArray("SQLite format 3\0", 16) + QByteArray(2000, '\x7f'));
    } else if (kind == "report file") {
        QVERIFY(QFile::copy(l.f12(), path));
    } else {
        writeExchange(path, kind == "bad value" ? QStringList{"1 101 1000 1 5"} : QStringList{});
    }
    if (kind.endsWith("bad value"))
        QCOMPARE(maintfixture::rawExec(
                     path, "PRAGMA ignore_check_constraints = ON; UPDATE records SET CODREG = 300"),
                 SQLITE_OK);
    const QStringList before = reports(l.f12());
    MessageDouble boxes;
    // Nothing is loaded whatever the double answers.
    QVERIFY(l.run(allOf(1)).empty());
    QCOMPARE(boxes.count(), messages.size());
    // Each message begins with the file's native path, followed by the expected text.
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(boxes.messages()[i].rawText.startsWith(QDir::toNativeSeparators(path) + messages[i]),
                 qPrintable(boxes.messages()[i].rawText));
    QCOMPARE(reports(l.f12()), before);
}

void TestImport::allInstitutionsReplacesOnlyThisFilesReports()
{
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Sent);
    // Another file of the folder names 201; its report stays, as does institution 0's.
    writeExchange(l.folder.filePath("R0015030.dat"), {"1 201 1100 1 5 2 3"});
    // Answer 1 is "ДА" to the one deletion question.
    MessageDouble boxes({1});
    ImportScan s = l.scan();
    // Only form 12's file is marked; form 30's file stays in the folder, unloaded.
    s.files[0].MARK = 1;
    platform::Progress progress;
    const auto rows = exchange::loadImportFiles(s, allOf(1, "Береговой"), l.year(), progress);
    QCOMPARE(boxes.texts(), QStringList{"УДАЛИТЬ ОТЧЕТЫ 12 по всем ЛПУ из списка Береговой "});
    QCOMPARE(boxes.last().buttons, QString("&ДА|&НЕТ"));
    // Four records are written out of the file's five, because institution 0's sent record is not
    // taken. The five stands before the form's name.
    QCOMPARE(resultRows(rows), QStringList{"12|4|5 Сведения о числе заболеваний"});
    QCOMPARE(reportOf(l.f12(), 101),
             QStringList({"1 101 1000 1 20 8 6 2", "1 101 1000 2 12 4 4 2", "1 101 1000 3 8 4 2"}));
    // 102's old second row is gone: a report is replaced whole, not merged.
    QCOMPARE(reportOf(l.f12(), 102), QStringList{"1 102 1000 1 9 1 1"});
    QCOMPARE(reportOf(l.f12(), 201), Report201);
    // Institution 0 keeps its old record, and 20000 of district 0 below is untouched too.
    QCOMPARE(reportOf(l.f12(), 0), QStringList{"1 0 2000 10 7 1 1"});
    QCOMPARE(reportOf(l.f12(), 20000), QStringList{"0 20000 1000 1 100"});
}

void TestImport::allInstitutionsDeclinedChangesNothing()
{
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Sent);
    const QStringList before = reports(l.f12());
    // Answer 2 declines the deletion, so nothing is deleted or loaded.
    MessageDouble boxes({2});
    QVERIFY(l.run(allOf(1)).empty());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(reports(l.f12()), before);
    // A declined load writes no protocol.
    QVERIFY(!QFile::exists(l.inst.year() + "/ProtZagr.txt"));
}

// The load takes what the scan found in a file only while the file is as it was: one written
// anew since then is checked and read again, so 101, which it no longer holds, keeps its report.
void TestImport::fileChangedSinceTheScanIsReadAgain()
{
    Load l;
    const QString file = l.folder.filePath("R0015012.dat");
    writeExchange(file, Sent);
    ImportScan s = l.scan();
    s.files[0].MARK = 1;
    // Removed and written anew, so the file is no longer the one the scan recorded.
    QVERIFY(QFile::remove(file));
    writeExchange(file, {"1 102 1000 1 9 1 1", "1 102 1000 2 7 1 1"});
    MessageDouble boxes({1});
    platform::Progress progress;
    const auto rows = exchange::loadImportFiles(s, allOf(1, "Береговой"), l.year(), progress);
    // The file now holds two records, both 102's, and only they are loaded.
    QCOMPARE(resultRows(rows), QStringList{"12|2|2 Сведения о числе заболеваний"});
    QCOMPARE(reportOf(l.f12(), 101), Report101);
    QCOMPARE(reportOf(l.f12(), 102), QStringList({"1 102 1000 1 9 1 1", "1 102 1000 2 7 1 1"}));
}

void TestImport::fileReplacedUnderItsOldTimesIsReadAgain_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("copied over it") << true;
    QTest::newRow("renamed into its place") << false;
}

// The scan saw only 101; the file now also carries 102, under the size and times it had. The
// load reads it again and replaces both reports, the new record of 102 included.
void TestImport::fileReplacedUnderItsOldTimesIsReadAgain()
{
    QFETCH(bool, inPlace);
    Load l;
    const QString file = l.folder.filePath("R0015012.dat");
    writeExchange(file, {"1 101 1000 1 20 8 6 2", "1 101 1000 2 12 4 4 2", "1 101 1000 3 8 4 2"});
    ImportScan s = l.scan();
    s.files[0].MARK = 1;
    // Size and time are taken here so the replacement can be shown to match them.
    const qint64 size = QFileInfo(file).size();
    const QDateTime modified = QFileInfo(file).lastModified();
    QThread::msleep(20); // a file system that keeps its times by the clock's tick has passed one
    replaceKeepingTimes(file, {"1 101 1000 1 21 8 6 2", "1 101 1000 2 13 4 4 2", "1 102 1000 1 9 1 1"},
                        inPlace);
    QCOMPARE(QFileInfo(file).size(), size);
    QCOMPARE(QFileInfo(file).lastModified(), modified);
    // The scan's verdict carries a FileStamp. It differs from the file's current stamp though size
    // and time match, which is how the load notices the change.
    QVERIFY(platform::fileStamp(file) != static_cast<const platform::FileStamp&>(s.files[0].verdict));
    MessageDouble boxes;
    boxes.setStrict(true);
    // Only the deletion question is answered, and it is the only text expected.
    boxes.script({1});
    platform::Progress progress;
    const auto rows = exchange::loadImportFiles(s, allOf(1, "Береговой"), l.year(), progress);
    QCOMPARE(boxes.texts(), QStringList{"УДАЛИТЬ ОТЧЕТЫ 12 по всем ЛПУ из списка Береговой "});
    QCOMPARE(resultRows(rows), QStringList{"12|3|3 Сведения о числе заболеваний"});
    // 101's third row is gone, because the new file holds two rows for it.
    QCOMPARE(reportOf(l.f12(), 101), QStringList({"1 101 1000 1 21 8 6 2", "1 101 1000 2 13 4 4 2"}));
    QCOMPARE(reportOf(l.f12(), 102), QStringList{"1 102 1000 1 9 1 1"});
}

void TestImport::fileChangedDuringTheQuestion_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("then");
    QTest::addColumn<QStringList>("failure");
    QTest::addColumn<QStringList>("report101");
    QTest::addColumn<QStringList>("report102");
    const QStringList new101{"1 101 1000 1 20 8 6 2", "1 101 1000 2 12 4 4 2", "1 101 1000 3 8 4 2"};
    // The question named 101 and 102; the file no longer carries 102, whose report stays.
    QTest::newRow("an institution gone")
        << new101 + QStringList{"1 102 1000 1 9 1 1"} << new101 << QStringList{} << new101 << Report102;
    // The question named 101 only; 102's new record meets its report, which nobody agreed to
    // replace: nothing is loaded.
    QTest::newRow("an institution come")
        << new101 << QStringList{"1 101 1000 1 21 8 6 2", "1 101 1000 2 13 4 4 2", "1 102 1000 1 9 1 1"}
        << QStringList{"R0015012.dat не загружен: записей для загрузки в нем 3, из них повторов 0, но "
                       "записать "
                       "можно только 2 - остальные совпадают с записями прежних отчетов, которые не "
                       "заменялись: файл изменился после того, как был прочитан.\nОтчеты остались прежними; "
                       "загрузите файл еще раз."}
        << Report101 << Report102;
}

// The file is read for the question and then again by the load: what the load deletes comes
// from the read it copies from, and a load that cannot write what it read changes nothing.
void TestImport::fileChangedDuringTheQuestion()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, then);
    QFETCH(QStringList, failure);
    QFETCH(QStringList, report101);
    QFETCH(QStringList, report102);
    Load l;
    const QString file = l.folder.filePath("R0015012.dat");
    writeExchange(file, first);
    ImportScan s = l.scan();
    s.files[0].MARK = 1;
    SlowAnswer boxes;
    boxes.setStrict(true);
    // Two answers are scripted: one for the deletion question and one for the failure message that
    // may follow.
    boxes.script({1, 1});
    // The file is replaced while the deletion question is still open, keeping its size and times.
    boxes.atQuestion = [&] { replaceKeepingTimes(file, then, true); };
    platform::Progress progress;
    const auto rows = exchange::loadImportFiles(s, allOf(1, "Береговой"), l.year(), progress);
    QCOMPARE(boxes.texts(), QStringList{"УДАЛИТЬ ОТЧЕТЫ 12 по всем ЛПУ из списка Береговой "} + failure);
    // One result row when the load went through, none when it was refused.
    QCOMPARE(rows.size(), failure.isEmpty() ? 1u : 0u);
    QCOMPARE(reportOf(l.f12(), 101), report101);
    QCOMPARE(reportOf(l.f12(), 102), report102);
    // The protocol is written only by a load that went through.
    QCOMPARE(QFile::exists(l.inst.year() + "/ProtZagr.txt"), failure.isEmpty());
}

void TestImport::severalDistrictsSkipTheFile()
{
    Load l;
    // A region-named file holding districts 1 and 2.
    writeExchange(l.folder.filePath("00355012.dat"), Sent + QStringList{"2 201 1000 1 9"});
    const QStringList before = reports(l.f12());
    MessageDouble boxes;
    boxes.setStrict(true);
    boxes.script({1});
    // With several districts in the list, the file is skipped: nothing is deleted and nothing is
    // loaded.
    QVERIFY(l.run(allOf(0)).empty());
    QCOMPARE(boxes.texts(),
             QStringList{"Внимание в списке отчеты из нескольких регионов.!!!ОТЧЕТЫ УДАЛЕНЫ НЕ БУДУТ и "
                         "НЕ БУДУТ загружены новаые !"});
    QCOMPARE(reports(l.f12()), before);
}

void TestImport::chosenInstitutionTakesOnlyItsRecords()
{
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Sent);
    MessageDouble boxes({1});
    // The district name's trailing blanks do not reach the question.
    const auto rows = l.run(chosen(101, 1, "Береговой  ", "Береговая ЦРБ"));
    QCOMPARE(boxes.texts(), QStringList{"УДАЛИТЬ СТАРЫЙ ОТЧЕТ 12 ИЗ ЛПУ Береговой/Береговая ЦРБ "});
    // For a chosen institution, the name starts with " ЛПУ" and its code.
    QCOMPARE(resultRows(rows), QStringList{"12|3| ЛПУ101 Сведения о числе заболеваний"});
    QCOMPARE(reportOf(l.f12(), 101).size(), 3);
    // The other institutions' reports, institution 0 included, stay as they were.
    QCOMPARE(reportOf(l.f12(), 102), Report102);
    QCOMPARE(reportOf(l.f12(), 0), QStringList{"1 0 2000 10 7 1 1"});
}

void TestImport::institutionMissingFromTheFile_data()
{
    QTest::addColumn<bool>("consolidated");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("report201");
    // A plain load has nothing of 201 to write: its report stays, nothing is asked.
    QTest::newRow("plain") << false
                           << QStringList{"В файле R0015012.dat нет отчета ЛПУ 201 Заозерная ЦРБ\nПрежний "
                                          "отчет оставлен без изменений."}
                           << Report201;
    // A consolidated load writes the file's sums under 201 whatever institutions it holds.
    QTest::newRow("consolidated") << true
                                  << QStringList{"УДАЛИТЬ СТАРЫЙ ОТЧЕТ 12 ИЗ ЛПУ Заозерный/Заозерная ЦРБ "}
                                  << QStringList{"2 201 1000 1 30 10 8 2", "2 201 1000 2 12 4 4 2",
                                                 "2 201 1000 3 8 4 2"};
}

void TestImport::institutionMissingFromTheFile()
{
    QFETCH(bool, consolidated);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, report201);
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Sent);
    const QStringList before = reports(l.f12());
    MessageDouble boxes;
    boxes.setStrict(true);
    boxes.script({1});
    // The target is institution 201 of district 2, which has no records in the file.
    const auto rows = l.run(chosen(201, 2, "Заозерный", "Заозерная ЦРБ", consolidated));
    QCOMPARE(boxes.texts(), texts);
    QCOMPARE(rows.size(), consolidated ? 1u : 0u);
    QCOMPARE(reportOf(l.f12(), 201), report201);
    // Compares everything except 201's rows; the second field of a record is the institution.
    QStringList others = reports(l.f12()), othersBefore = before;
    others.removeIf([](const QString& r) { return r.section(' ', 1, 1) == "201"; });
    othersBefore.removeIf([](const QString& r) { return r.section(' ', 1, 1) == "201"; });
    QCOMPARE(others, othersBefore);
    // The protocol is absent in both cases, including the consolidated load that wrote 201.
    QVERIFY(!QFile::exists(l.inst.year() + "/ProtZagr.txt"));
}

void TestImport::consolidatedLoadSumsIntoTheTargetOnly()
{
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Sent);
    MessageDouble boxes({1});
    // A consolidated load into 102 of district 1.
    const auto rows = l.run(chosen(102, 1, "Береговой", "Устьинская участковая больница", true));
    // The question names the target, and only the target is replaced.
    QCOMPARE(boxes.texts(),
             QStringList{"УДАЛИТЬ СТАРЫЙ ОТЧЕТ 12 ИЗ ЛПУ Береговой/Устьинская участковая больница "});
    // Three rows are written, and the name carries no count or institution prefix.
    QCOMPARE(resultRows(rows), QStringList{"12|3|Сведения о числе заболеваний"});
    // Institution 0 goes into the sums; every row once, in row order.
    QCOMPARE(reportOf(l.f12(), 102),
             QStringList({"1 102 1000 1 30 10 8 2", "1 102 1000 2 12 4 4 2", "1 102 1000 3 8 4 2"}));
    QCOMPARE(reportOf(l.f12(), 101), Report101);
    QCOMPARE(reportOf(l.f12(), 0), QStringList{"1 0 2000 10 7 1 1"});
    // The consolidated load writes no protocol.
    QVERIFY(!QFile::exists(l.inst.year() + "/ProtZagr.txt"));
}

void TestImport::consolidatedLoadWithoutAnInstitutionIsRefused()
{
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Sent);
    const QStringList before = reports(l.f12());
    MessageDouble boxes;
    ImportTarget t = allOf(1);
    // A consolidated load with an all-institutions target has no single institution to sum into,
    // so it is refused with one message.
    t.consolidated = true;
    QVERIFY(l.run(t).empty());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith("Суммарный отчет нескольких ЛПУ загружается в отчет одного ЛПУ"));
    QCOMPARE(reports(l.f12()), before);
    // Institution 0's report survives the refusal as well.
    QVERIFY(reportOf(l.f12(), 0) == QStringList{"1 0 2000 10 7 1 1"});
}

void TestImport::recordsThatDoNotFitTheNameMayBeDeclined()
{
    Load l;
    // A district 1 file with a record of district 2.
    writeExchange(l.folder.filePath("R0015012.dat"), Sent + QStringList{"2 201 1000 1 9"});
    const QStringList before = reports(l.f12());
    // Answer 2 refuses the file that holds records not matching its name.
    MessageDouble boxes({2});
    boxes.setStrict(true);
    QVERIFY(l.run(allOf(1)).empty());
    QCOMPARE(boxes.texts(), QStringList{"В файле R0015012.dat есть отчеты ЛПУ, которые не подходят к имени "
                                        "файла: 201\nЗагрузить файл?"});
    QCOMPARE(reports(l.f12()), before);
}

void TestImport::repeatedRecordIsLoadedOnceAndNamed_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("row");
    QTest::newRow("every institution") << false << "12|2|4 Сведения о числе заболеваний";
    QTest::newRow("the chosen one") << true << "12|2| ЛПУ556 Сведения о числе заболеваний";
}

void TestImport::repeatedRecordIsLoadedOnceAndNamed()
{
    QFETCH(bool, chosen);
    QFETCH(QString, row);
    Load l;
    // Row 1 of 556 appears three times, with values 1, 2 and 4.
    writeExchange(l.folder.filePath("U5565012.dat"),
                  {"1 556 1000 1 1", "1 556 1000 1 2", "1 556 1000 2 3", "1 556 1000 1 4"});
    MessageDouble boxes;
    boxes.setStrict(true);
    boxes.script({1});
    const auto rows = l.run(chosen ? ::chosen(556, 1, "Береговой", "?") : allOf(1));
    // The first of the repeated records is loaded and counted; the others are named.
    QCOMPARE(resultRows(rows), QStringList{row});
    // The first of the repeated rows, the one with value 1, is kept alongside row 2.
    QCOMPARE(reportOf(l.f12(), 556), QStringList({"1 556 1000 1 1", "1 556 1000 2 3"}));
    // The same message is given whether the load is chosen or covers every institution.
    QCOMPARE(boxes.texts(), QStringList{"В файле U5565012.dat записи повторяются, загружена первая из них: "
                                        "ЛПУ 556 строка 1"});
}

void TestImport::protocolLine()
{
    const QDateTime at(QDate(2021, 3, 14), QTime(10, 5, 59));
    // Seconds are dropped and the name's trailing blanks are trimmed; "форма" and "записей" are
    // run together with their numbers.
    QCOMPARE(exchange::protocolLine(at, 12, 345, "540 Сведения о числе заболеваний  "),
             QString("14.03.2021 10:05 форма12записей345 540 Сведения о числе заболеваний"));
}

void TestImport::protocolIsAppendedInWindows1251()
{
    Load l;
    writeExchange(l.folder.filePath("U5565012.dat"), {"1 556 1000 1 1"});
    MessageDouble boxes({1});
    // Two loads in one installation append two lines to the same log.
    l.run(allOf(1), QDateTime(QDate(2025, 3, 4), QTime(9, 7)));
    l.run(chosen(556, 1, "Береговой", "?"), QDateTime(QDate(2025, 3, 5), QTime(11, 30)));
    QFile log(l.inst.year() + "/ProtZagr.txt");
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Each line ends in CRLF, and the whole file is in Windows-1251.
    QCOMPARE(log.readAll(),
             platform::encode("04.03.2025 09:07 форма12записей1 1 Сведения о числе заболеваний\r\n"
                              "05.03.2025 11:30 форма12записей1  ЛПУ556 Сведения о числе заболеваний\r\n",
                              platform::Codepage::Windows1251));
}

void TestImport::yearOfTheNameDiffersFromTheWorkingYear()
{
    Load l;
    writeExchange(l.folder.filePath("U5569012.dat"), {"1 556 1000 1 1"});
    MessageDouble boxes;
    // No answer is scripted; the year warning is the only message.
    const auto rows = l.run(allOf(1));
    QCOMPARE(rows.size(), 1u); // loaded all the same, into 2025
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text,
             QString("Внимание! Год в имени файла не совпадает с рабочим годом 2025: U5569012.dat "
                     "(2009)\nОтчеты будут загружены в 2025 год."));
    QCOMPARE(reportOf(l.f12(), 556).size(), 1);
}

void TestImport::cancelledLoadKeepsTheOldReports()
{
    Load l;
    writeExchange(l.folder.filePath("R0015012.dat"), Sent);
    const QStringList before = reports(l.f12());
    ImportScan s = l.scan();
    s.files[0].MARK = 1;
    platform::Progress progress;
    // The user answers "ДА" to the deletion and then stops the run: the deletion is undone too.
    struct StopAfterYes : platform::MessageSink
    {
        platform::Progress& progress;
        QStringList texts;
        explicit StopAfterYes(platform::Progress& p) : progress(p) {}
        int show(const platform::MessageRequest& r) override
        {
            texts << r.text;
            // Cancelling while answering "ДА" stops the run after the deletion was agreed.
            progress.requestCancel();
            return 1;
        }
    } sink(progress);
    // The previous sink is put back after the load, so later tests get their usual messages.
    platform::MessageSink* previous = platform::installMessageSink(&sink);
    const auto rows = exchange::loadImportFiles(s, allOf(1, "Береговой"), l.year(), progress);
    platform::installMessageSink(previous);
    QVERIFY(rows.empty());
    QCOMPARE(sink.texts.size(), 2);
    QVERIFY(sink.texts[0].startsWith("УДАЛИТЬ ОТЧЕТЫ 12"));
    // The second message reports the stop and names the file that was not loaded.
    QVERIFY(sink.texts[1].startsWith("Загрузка прервана: файл R0015012.dat не загружен"));
    // The reports are as before, because the agreed deletion was undone too.
    QCOMPARE(reports(l.f12()), before);
}

void TestImport::controlsOfALoad()
{
    ImportScan s;
    s.files.resize(3);
    s.files[0].UNICODFOR = 12;
    s.files[0].PATH = "a";
    s.files[0].MARK = 1;
    s.files[1].UNICODFOR = 30;
    s.files[1].PATH = "b";
    s.files[2].UNICODFOR = 0; // no form: never loaded, never checked
    s.files[2].MARK = 1;
    exchange::FoundInstitution u;
    u.COD = 101;
    u.NAMEUCH = "Береговая ЦРБ";
    s.institutions = {u};
    // Only file a goes to the check: b is not marked and the third file has no form.
    const controls::batch::CheckRequest every = exchange::importCheckRequest(s, allOf(1));
    QVERIFY(every.exchangeFiles);
    QCOMPARE(every.forms.size(), 1u);
    QCOMPARE(every.forms[0].PATH, QString("a"));
    QCOMPARE(int(every.fileReports), int(controls::batch::FileReports::EveryInstitution));
    // Names are taken from the scan's institutions, keyed by code.
    QCOMPARE(every.names.at(101), QString("Береговая ЦРБ"));
    QCOMPARE(int(exchange::importCheckRequest(s, chosen(101, 1, {}, {})).fileReports),
             int(controls::batch::FileReports::Target));
    // A consolidated target is checked as a sum, with the target's code and name.
    const controls::batch::CheckRequest sum = exchange::importCheckRequest(s, chosen(101, 1, {}, "Б", true));
    QCOMPARE(int(sum.fileReports), int(controls::batch::FileReports::Sum));
    QCOMPARE(sum.target.CODUCH, 101);
    QCOMPARE(sum.target.NAME, QString("Б"));
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
