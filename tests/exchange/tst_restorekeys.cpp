// Rebuilding the keys of one form's file and of the groups of files: damaged keys are made
// anew, a duplicate that a damaged key let in is reported and the file left whole, files
// that are not there or busy are told with their codes.

#include "MaintFixture.h"
#include "data/Reports.h"
#include "exchange/RestoreKeys.h"
#include "platform/Progress.h"

#include <QtTest>

using namespace exchange;
using namespace maintfixture;
using platform::FileErrorCode;

namespace {

// Two records of form 12, rows 1 and 2 of institution 101.
const char* const Report =
    "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|5\n1|101|1000|2|6\n";

// The list names form 30 too, though no test writes its file, so allForms meets a form without a
// file.
const char* const FormaOf12_14_30 = R"(table forma
UNICOD|NAME
12|Сведения о числе заболеваний
14|Сведения о деятельности стационара
30|Сведения о медицинской организации
)";

// Keeps the part of each failure before " — ", dropping the file path so the expectations do not
// depend on the temporary folder. For example "Форма 14 ?errorcode()=40 — …\F0014.dat" becomes
// "Форма 14 ?errorcode()=40".
QStringList prefixes(const QStringList& failures)
{
    QStringList out;
    for (const QString& f : failures)
        out << f.section(QStringLiteral(" — "), 0, 0);
    return out;
}

} // namespace

class TstRestoreKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedKeysRebuilt();
    void duplicateReportedAndFileLeftWhole();
    void missingFormFile();
    void allFormsPassOverFormsWithoutFile();
    void formsAndRulesTellTheirFiles();
    void installationTables();
    void nothingTicked();
    void busyFileReportedWithAccessError();
};

void TstRestoreKeys::damagedKeysRebuilt()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", Report);
    const QString file = inst.file("2015/F0012.dat");
    // Adds a third record that the keys do not cover, so the integrity check asks for the keys to
    // be rebuilt.
    slipRecordPastKey(file, false, 3);
    QCOMPARE(fileErrorCodeOf([&] { platform::TableBase::checkIntegrity(dict::otchet::layout(), file); }),
             FileErrorCode::KeysMustBeRebuilt);

    // Success is an empty result. The integrity check that follows must then pass without an
    // error.
    QVERIFY(!rebuildFormKeys(SetYearFileNames(inst.path(), 2015), 12));
    platform::TableBase::checkIntegrity(dict::otchet::layout(), file);
    // Read through the CODUCH key, the slipped record now appears as row 3 after the other two.
    QCOMPARE(texts(inst.records("2015/F0012.dat", dict::otchet::KEYCODUCH)),
             (QStringList{"1/101/1000/1: 5", "1/101/1000/2: 6", "1/101/1000/3: 5"}));
}

void TstRestoreKeys::duplicateReportedAndFileLeftWhole()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", Report);
    // The slipped record duplicates a key, so rebuilding cannot succeed.
    slipRecordPastKey(inst.file("2015/F0012.dat"), true);
    const QByteArray before = inst.readFile("2015/F0012.dat");

    const auto e = rebuildFormKeys(SetYearFileNames(inst.path(), 2015), 12);
    QVERIFY(e);
    QCOMPARE(e->code(), FileErrorCode::DuplicateKey);
    // The failed rebuild leaves the file byte for byte as it was, with all three records.
    QCOMPARE(inst.readFile("2015/F0012.dat"), before);
    QCOMPARE(inst.records("2015/F0012.dat").size(), std::size_t(3));
    // The failure line joins the prefix, code 40, " — " and the native path of the file.
    QVERIFY(
        failureLine(QStringLiteral("Форма ?errorcode()="), *e)
            .startsWith("Форма ?errorcode()=40 — " + QDir::toNativeSeparators(inst.file("2015/F0012.dat"))));
}

void TstRestoreKeys::missingFormFile()
{
    Installation inst({2015});
    const auto before = inst.snapshot();
    const auto e = rebuildFormKeys(SetYearFileNames(inst.path(), 2015), 30);
    QVERIFY(e);
    QCOMPARE(e->code(), FileErrorCode::FileNotFound);
    // A form without a file gives FileNotFound and creates nothing.
    QCOMPARE(inst.snapshot(), before);
}

void TstRestoreKeys::allFormsPassOverFormsWithoutFile()
{
    Installation inst({2015});
    inst.table("2015/Forma", FormaOf12_14_30);
    inst.table("2015/F0012.dat", Report);
    inst.table("2015/F0014.dat", Report);
    // Form 12 only needs new keys, while form 14 holds a duplicate.
    slipRecordPastKey(inst.file("2015/F0012.dat"), false, 7);
    slipRecordPastKey(inst.file("2015/F0014.dat"), true);
    platform::Progress progress;
    RestoreKeysGroups groups;
    groups.allForms = true;
    const RestoreKeysResult r = rebuildGroups(SetYearFileNames(inst.path(), 2015), groups, progress);
    // Only form 12 counts as rebuilt; form 14 fails with code 40, and form 30 is passed over
    // without a failure.
    QCOMPARE(r.rebuilt, 1);
    QCOMPARE(prefixes(r.failures), QStringList{"Форма 14 ?errorcode()=40"});
    // Progress counts the three forms of the list, including form 30.
    QCOMPARE(progress.total(), std::int64_t(3));
    QCOMPARE(progress.done(), std::int64_t(3));
    platform::TableBase::checkIntegrity(dict::otchet::layout(), inst.file("2015/F0012.dat"));
    QVERIFY(!inst.exists("2015/F0030.dat"));
}

// The sample of a year folder holds the form list and the rows only: the other files of
// the group are told missing, each in its own words.
void TstRestoreKeys::formsAndRulesTellTheirFiles()
{
    Installation inst({2015});
    // Tabl.dat is sound and ContrGr.dat is not a table file, so ContrGr fails with 36 while the
    // missing files fail with 2.
    inst.table("2015/Tabl.dat", "table tabl\nUNICODT|CODFORM|CODTABL|NAME\n1|12|1000|Дети\n");
    inst.write("2015/ContrGr.dat", "not a table file");
    const auto before = inst.snapshot().keys();
    platform::Progress progress;
    RestoreKeysGroups groups;
    groups.formsAndRules = true;
    const RestoreKeysResult r = rebuildGroups(SetYearFileNames(inst.path(), 2015), groups, progress);
    QCOMPARE(r.rebuilt, 3);
    QCOMPARE(prefixes(r.failures),
             (QStringList{"grafa ?errorcode()=2", "ContrGr ?errorcode()=36", "ContrStr ?errorcode()=2",
                          "ContrTab ?errorcode()=2", "где  SpisMF ?errorcode()=2",
                          "где  ContrMF18?errorcode()=2", "где  Contr2t ?errorcode()=2"}));
    // The same files are there afterwards; the run neither creates nor removes any.
    QCOMPARE(inst.snapshot().keys(), before);
}

void TstRestoreKeys::installationTables()
{
    Installation inst({2015});
    // The installation group rebuilds three tables, TablP.dat among them, and tells the other
    // three as missing.
    inst.table("TablP.dat", "table tabl\nUNICODT|CODFORM|CODTABL|NAME\n1|0|1|Заболеваемость\n");
    platform::Progress progress;
    RestoreKeysGroups groups;
    groups.installation = true;
    const RestoreKeysResult r = rebuildGroups(SetYearFileNames(inst.path(), 2015), groups, progress);
    QCOMPARE(r.rebuilt, 3);
    QCOMPARE(prefixes(r.failures), (QStringList{"где viduch ?errorcode()=2", "где GrafaP.dat ?errorcode()=2",
                                                "где Pokas ?errorcode()=2"}));
}

void TstRestoreKeys::nothingTicked()
{
    Installation inst({2015});
    const auto before = inst.snapshot();
    platform::Progress progress;
    // Empty groups rebuild nothing, report nothing and touch no file.
    const RestoreKeysResult r = rebuildGroups(SetYearFileNames(inst.path(), 2015), {}, progress);
    QCOMPARE(r.rebuilt, 0);
    QVERIFY(r.failures.isEmpty());
    QCOMPARE(inst.snapshot(), before);
}

// Another writer holds the file for longer than the lock wait (10 s): the rebuild gives up
// with the access error.
void TstRestoreKeys::busyFileReportedWithAccessError()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", Report);
    platform::Table<dict::otchet> other(inst.file("2015/F0012.dat"));
    other.open();
    // The transaction lives until the test ends, so the other writer holds the file during the
    // whole rebuild.
    platform::Transaction holding(other);
    dict::otchet r;
    r.CODUCH = 102;
    r.UNICODSTR = 1;
    other.add(r);
    const auto e = rebuildFormKeys(SetYearFileNames(inst.path(), 2015), 12);
    QVERIFY(e);
    QCOMPARE(e->code(), FileErrorCode::AccessDenied);
}

QTEST_GUILESS_MAIN(TstRestoreKeys)
#include "tst_restorekeys.moc"
