// The table objects of one owner: fixed names in the program folder, lazy relations, and
// owners that never see each other's open tables or year names.
#include "data/Catalogue.h"
#include "data/Dictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using platform::Decimal;

// Tests of dict::Dictionary. init gives each test a fresh temporary program folder with empty 2025
// and 2026 year folders, and every test builds its own owners over it, so no test sees another's
// files.
class TestDictionary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void everyKeyedTableOnce();
    void fixedTableCreatedInProgramFolder();
    void openingTablCreatesNoRelatedFile();
    void opensNestAndCloseMirrors();
    void ownersDoNotShareOpenTables();
    void ownersReadTheirOwnYear();
    void killWithTablesOpen();

private:
    // With no argument this gives the program folder itself; relative names such as
    // "2025/Stroka.dat" resolve inside it.
    QString folder(const QString& rel = {}) const { return QDir(m_dir->path()).filePath(rel); }
    // Writes one stroka row through a plain platform::Table, apart from any Dictionary, so that
    // each year's Stroka.dat holds a known CODSTR to read back.
    void addRow(int year, int unicod, const QString& code);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDictionary::init()
{
    // init runs before every test; replacing the pointer deletes the previous temporary folder
    // with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("2025")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("2026")));
}

void TestDictionary::addRow(int year, int unicod, const QString& code)
{
    platform::Table<dict::stroka> t(folder(QStringLiteral("%1/Stroka.dat").arg(year)));
    t.open();
    dict::stroka STR;
    STR.UNICOD = unicod;
    STR.CODFORM = 12;
    STR.CODTABL = 1000;
    STR.CODSTR = code;
    t.add(STR);
    t.close();
}

void TestDictionary::everyKeyedTableOnce()
{
    dict::Dictionary D(folder());
    QStringList expected, got;
    for (const dict::CatalogueEntry& e : dict::catalogue())
        if (e.layout)
            expected << e.label;
    for (const platform::TableBase* t : D.tables())
        got << t->label();
    // expected holds the labels of the catalogue entries that have a layout, in catalogue order;
    // tables() must give exactly these, none missing and none extra.
    QCOMPARE(got, expected); // all of them, in set-up order
    QCOMPARE(D.table(QStringLiteral("TOVRUSER")), &D.TovrUser);
    // TxtFile is in the catalogue without a layout, so lookup by its label yields null.
    QVERIFY(!D.table(QStringLiteral("TxtFile")));
    for (const platform::TableBase* t : D.tables())
        QVERIFY2(!t->isOpen(), qPrintable(t->label()));
}

void TestDictionary::fixedTableCreatedInProgramFolder()
{
    auto D = dict::InitDictionary(folder());
    D->WWOD.open();
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("WWOD.DAT"))));
    QCOMPARE(D->WWOD.records(), 0);
    D->WWOD.close();
    D->TovrUser.open();
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("TOVRUSER.TPS"))));
    D->TovrUser.close();
    // KillDictionary takes the owner by reference and resets it.
    dict::KillDictionary(D);
    QVERIFY(!D);
}

void TestDictionary::openingTablCreatesNoRelatedFile()
{
    dict::Dictionary D(folder());
    D.tabl.setName(folder(QStringLiteral("2025/Tabl.dat")));
    D.tabl.open();
    // Opening tabl opens these five relations as well, but only logically: none touches a file, so
    // neither POKAS.DAT nor BULLETEN.DAT appears in the program folder.
    const std::vector<platform::TableBase*> relations = {&D.Pokas, &D.Bulleten, &D.grafa, &D.stroka,
                                                         &D.forma};
    for (const platform::TableBase* related : relations) {
        QVERIFY2(related->isOpen(), qPrintable(related->label()));
        QVERIFY2(!related->isOpenOnDisk(), qPrintable(related->label()));
    }
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("2025/Tabl.dat"))));
    QVERIFY(!QFileInfo::exists(folder(QStringLiteral("POKAS.DAT"))));
    QVERIFY(!QFileInfo::exists(folder(QStringLiteral("BULLETEN.DAT"))));
    // Closing tabl closes the relations it opened; the program folder then has no files, since
    // Tabl.dat lives in 2025.
    D.tabl.close();
    QVERIFY(!D.Pokas.isOpen());
    QVERIFY(!D.Bulleten.isOpen());
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
}

void TestDictionary::opensNestAndCloseMirrors()
{
    dict::Dictionary D(folder());
    D.boln.open();
    // Opens nest: after two opens the first close keeps the file open on disk, and only the
    // matching second close releases it.
    D.boln.open();
    D.boln.close();
    QVERIFY(D.boln.isOpenOnDisk());
    QCOMPARE(D.boln.records(), 0);
    D.boln.close();
    QVERIFY(!D.boln.isOpen());
    QVERIFY(!D.boln.isOpenOnDisk());
}

void TestDictionary::ownersDoNotShareOpenTables()
{
    dict::Dictionary frame(folder());
    frame.region1.open();
    {
        // A window working on its own: it finds the table closed and leaves the frame's open.
        dict::Dictionary window(folder());
        // Open state belongs to each owner: the window's region1 starts closed although the frame
        // holds the same file open.
        QVERIFY(!window.region1.isOpen());
        window.region1.open();
        dict::region1 REG;
        REG.CODREG = 250;
        REG.NAME = QStringLiteral("Заречная область");
        window.region1.add(REG);
        window.region1.close();
    }
    // The window's close ends only its own open; the frame's stays, and it reads the row the
    // window added.
    QVERIFY(frame.region1.isOpenOnDisk());
    dict::region1 r;
    frame.region1.set();
    QVERIFY(frame.region1.next(r));
    QCOMPARE(r.NAME, QStringLiteral("Заречная область"));
    frame.region1.close();
}

void TestDictionary::ownersReadTheirOwnYear()
{
    addRow(2025, 1, QStringLiteral("2025"));
    addRow(2026, 1, QStringLiteral("2026"));
    dict::Dictionary a(folder()), b(folder());
    auto readCode = [](platform::Table<dict::stroka>& t) {
        dict::stroka STR;
        t.set();
        return t.next(STR) ? STR.CODSTR : QString();
    };
    // Each owner names its year right before opening; the other's naming in between
    // redirects nothing.
    for (const auto& [yearA, yearB] : {std::pair{2025, 2026}, std::pair{2026, 2025}}) {
        // The years swap in the second round, so each owner reads both files; b's setName must not
        // rename a's table.
        a.stroka.setName(folder(QStringLiteral("%1/Stroka.dat").arg(yearA)));
        b.stroka.setName(folder(QStringLiteral("%1/Stroka.dat").arg(yearB)));
        a.stroka.open();
        b.stroka.open();
        QCOMPARE(readCode(a.stroka), QString::number(yearA));
        QCOMPARE(readCode(b.stroka), QString::number(yearB));
        a.stroka.close();
        b.stroka.close();
    }
}

void TestDictionary::killWithTablesOpen()
{
    auto D = dict::InitDictionary(folder());
    D->tabl.setName(folder(QStringLiteral("2025/Tabl.dat")));
    D->tabl.open();
    D->grafa.setName(folder(QStringLiteral("2025/Grafa")));
    D->grafa.open();
    D->boln.open();
    // Killing the owner with three tables still open must release their files.
    dict::KillDictionary(D);
    // The files were let go: a new owner opens and writes them.
    auto E = dict::InitDictionary(folder());
    E->boln.open();
    dict::boln BOL;
    BOL.UNICOD = 1001;
    E->boln.add(BOL);
    // One record shows the new owner found boln empty, with nothing carried over from D.
    QCOMPARE(E->boln.records(), 1);
    E->boln.close();
}

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
