// The indicator definitions: the catalogue's packed text, the column pictures, the terms and
// steps merged from the term file (with every index checked), and the extra-row and
// extra-term files.

#include "PokasFixture.h"

#include "indicators/PokasDefinitions.h"
#include "indicators/PokasStore.h"
#include "platform/Codepage.h"

#include <QTest>

// Lets dict::Pokas be a QTest data column, which badIndicesAreLeftOut_data needs.
Q_DECLARE_METATYPE(dict::Pokas)

using namespace indicators;
using pokasfixture::fetch;
using pokasfixture::namel;
// Short alias for the fixture's extra-term line builder, with arguments target, form, subtract
// flag, row and the column pairs.
const auto mdv = pokasfixture::mdvLine;

namespace {

// NUM 0 marks a term. termFileOrder shows that a record with NUM 0 becomes a term and any other
// number becomes a step.
dict::Pokas term(int id, int form, int table, int row, int source, int target)
{
    dict::Pokas p;
    p.UNICODP = id;
    p.NUM = 0;
    p.CODFORM = platform::Decimal(form);
    p.CODTABL = platform::Decimal(table);
    p.UNICODSTR = row;
    p.CODGR = source;
    p.CODGRP = target;
    return p;
}

// A step reuses the term fields: its condition code is stored in CODFORM and its value or
// numerator column in UNICODSTR. buildFormula reads them back as QF's CODFOR and UNICODSTR, as
// termFileOrder prints them.
dict::Pokas step(int id, int num, int target, int op, int operand, double constant = 0, int condition = 0,
                 int value = 0)
{
    dict::Pokas p;
    p.UNICODP = id;
    p.NUM = num;
    p.CODGRP = target;
    p.SNAK = op;
    p.CODGR = operand;
    p.HISLO = constant;
    p.CODFORM = platform::Decimal(condition);
    p.UNICODSTR = value;
    return p;
}

// Prints a parsed line as "target:form/row", then + or -, then the source>target pairs. For
// example, a subtracting line into 6 from form 30 row 3 reads "6:30/3- 2>4,3>5".
QString pairsText(const MdvLine& m)
{
    QStringList out;
    for (const auto& [s, t] : m.pairs)
        out << QStringLiteral("%1>%2").arg(s).arg(t);
    return QStringLiteral("%1:%2/%3%4 ").arg(m.target).arg(m.form).arg(m.row).arg(m.subtract ? "-" : "+") +
           out.join(QLatin1Char(','));
}

} // namespace

class TestPokasDefinitions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void packedCatalogueText_data()
    {
        QTest::addColumn<QString>("NAMEL");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("xls");
        QTest::addColumn<int>("continuation");
        // NAMEL packs the first and last year, the spreadsheet template and a continuation number.
        // Any missing part reads as 0 or empty.
        QTest::newRow("years only") << "2000 2004" << 2000 << 2004 << "" << 0;
        QTest::newRow("template and continuation")
            << namel(2000, 2004, "f12pok.xls", 17) << 2000 << 2004 << "f12pok.xls" << 17;
        QTest::newRow("15-character template")
            << namel(1996, 2030, "abcdefghij12345", 32000) << 1996 << 2030 << "abcdefghij12345" << 32000;
        QTest::newRow("continuation 0")
            << "2005 2009 ras.xls               0" << 2005 << 2009 << "ras.xls" << 0;
        QTest::newRow("blank years") << "          own.xls" << 0 << 0 << "own.xls" << 0;
        QTest::newRow("empty") << "" << 0 << 0 << "" << 0;
    }
    // NAME is 160 characters and must come back cut to 150. SM 8 must turn on both the extra rows
    // and the extra terms.
    void packedCatalogueText()
    {
        QFETCH(QString, NAMEL);
        dict::tabl TAB;
        TAB.UNICODT = 5;
        TAB.CODFORM = platform::Decimal(12);
        TAB.NAME = QString(160, QLatin1Char('x'));
        TAB.NAMEL = NAMEL;
        TAB.A = platform::Decimal(90);
        TAB.SM = platform::Decimal(8);
        const QST e = catalogueEntry(TAB);
        QCOMPARE(e.YEAR1, fetch<int>("first"));
        QCOMPARE(e.YEAR2, fetch<int>("last"));
        QCOMPARE(e.XLS, fetch<QString>("xls"));
        QCOMPARE(e.TWO, fetch<int>("continuation"));
        QCOMPARE(e.NAME.size(), 150);
        QCOMPARE(e.A, 80); // never more columns than an indicator holds
        QVERIFY(e.usesMds() && e.usesMdv());
    }

    void columnFormats_data()
    {
        QTest::addColumn<QString>("FORMAT");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("adaptive");
        // Empty or blank formats get the default picture @S15. A leading 1 marks the column
        // adaptive and is stripped from the picture.
        QTest::newRow("empty") << ""
                               << "@S15" << false;
        QTest::newRow("blanks") << "   "
                                << "@S15" << false;
        QTest::newRow("adaptive") << "1@n7.2"
                                  << "@n7.2" << true;
        QTest::newRow("plain") << "@n7.2"
                               << "@n7.2" << false;
        QTest::newRow("adaptive string") << "1@s10"
                                         << "@s10" << true;
    }
    void columnFormats()
    {
        dict::grafa GRA;
        GRA.COD = 2;
        GRA.FORMAT = fetch<QString>("FORMAT");
        GRA.NAME = QStringLiteral("Заболеваемость на 1000  ");
        GRA.NAMEL = QStringLiteral("на 1000");
        GRA.L = 7;
        PokasColumns c;
        // A is 3, so COD 2 is accepted and stored at index 1. NAME comes back with its trailing
        // blanks trimmed.
        applyGrafaRecord(GRA, 3, c);
        QCOMPARE(c.picture[1], fetch<QString>("picture"));
        QCOMPARE(c.adaptive[1], fetch<bool>("adaptive"));
        QCOMPARE(c.NAME[1], QStringLiteral("Заболеваемость на 1000"));
        QCOMPARE(c.L[1], 7);
        GRA.COD = 4; // past A: ignored
        applyGrafaRecord(GRA, 3, c);
        QVERIFY(!c.loaded[3]);
    }

    // Columns are read in order up to A; a column without a record keeps its picture.
    void picturesFromTheColumnFile()
    {
        pokasfixture::Installation inst;
        // Entry 7 is form 12, table 1, with 3 columns. Its column records are those whose CODTABL
        // is 7, the entry's id; the CODTABL 8 record is not read.
        inst.set("TablP.dat.tbl", "table tabl\nUNICODT|CODFORM|CODTABL|A|NAMEL|NAME\n7|12|1|3|2025 2025|П\n");
        inst.set("GrafaP.dat.tbl", "table grafa\nCODFORM|CODTABL|COD|FORMAT|NAMEL|NAME\n"
                                   "12|7|1||a|A\n12|7|3|1@n7.1|c|C\n12|7|4|@n9|d|D\n12|8|1|@n5|x|X\n");
        inst.build();
        PokasStore store(inst.path());
        PokasColumns c;
        c.picture[1] = QStringLiteral("@n3");
        store.loadPictures(*store.entry(7), c);
        // Column 1 has a record with an empty format and gets @S15. Column 2 has no record and
        // keeps the @n3 set before loading. Column 4 lies past A and stays empty.
        QCOMPARE(c.picture[0], QStringLiteral("@S15"));
        QCOMPARE(c.picture[1], QStringLiteral("@n3"));
        QCOMPARE(c.picture[2], QStringLiteral("@n7.1"));
        QVERIFY(c.adaptive[2]);
        QVERIFY(c.picture[3].isEmpty());
    }

    void mdsMdvFoundWhateverTheCase()
    {
        QTemporaryDir dir;
        // The file is written in lower case with an OEM 866 encoding, while the lookup below asks
        // for ".MDS".
        pokasfixture::writeBytes(dir.filePath("mdsMDV/15.mds"),
                                 platform::encode(QStringLiteral("9001   2 1.1  12   Ещё строка\r\n"),
                                                  platform::Codepage::Oem866));
        PokasFiles files{dir.path()};
        const QString path = files.mdsMdv(15, QStringLiteral(".MDS"));
        QCOMPARE(path, dir.filePath("mdsMDV/15.mds"));
        const std::vector<MdsLine> rows = LoadMdsFile(path);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].code, 9001);
        QCOMPARE(rows[0].CODNAS, 2);
        QCOMPARE(rows[0].CODSTR, QStringLiteral("1.1"));
        QCOMPARE(rows[0].placement, 12);
        QCOMPARE(rows[0].NAME, QStringLiteral("Ещё строка"));
        // A number with no file yields no rows instead of an error.
        QVERIFY(LoadMdsFile(files.mdsMdv(16, QStringLiteral(".MDS"))).empty());
    }

    void extraRowsEndAtABlankCode()
    {
        // The second line has a blank code, so reading stops there and 9002 is never parsed.
        const std::vector<MdsLine> rows =
            parseMdsLines({QStringLiteral("9001  45 1.1       Строка без места"), QStringLiteral("     ещё"),
                           QStringLiteral("9002")});
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].CODNAS, 0); // column 45 is no report column
        QCOMPARE(rows[0].placement, 0);
        QVERIFY(rows[0].placementText.trimmed().isEmpty());
    }

    void extraTermLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("target"); // -1: every line
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("notes");
        // Form 0 carries on the last form: the first line takes the default 12 and the third takes
        // the 30 before it. The output is sorted by form and then row.
        QTest::newRow("form carries on, sorted by form and row")
            << QStringList{mdv(5, 0, false, 7, {{1, 2}}), mdv(6, 30, true, 3, {{2, 4}, {3, 5}}),
                           mdv(5, 0, false, 1, {{4, 6}})}
            << -1 << QStringList{"5:12/7+ 1>2", "5:30/1+ 4>6", "6:30/3- 2>4,3>5"} << QStringList{};
        // Pairs after a zero pair are not read.
        QTest::newRow("pairs end at a zero pair")
            << QStringList{mdv(5, 12, false, 7, {{1, 2}, {0, 0}, {3, 4}})} << -1 << QStringList{"5:12/7+ 1>2"}
            << QStringList{};
        // A source column above 30 or a target column above 80 drops only that line. The note
        // names file 15, the line number and the column.
        QTest::newRow("a bad column drops its line only")
            << QStringList{mdv(5, 12, false, 7, {{1, 2}}), mdv(5, 12, false, 8, {{1, 2}, {31, 3}}),
                           mdv(5, 12, false, 9, {{2, 81}}), mdv(5, 12, false, 4, {{3, 3}})}
            << -1 << QStringList{"5:12/4+ 3>3", "5:12/7+ 1>2"}
            << QStringList{"Ошибка в 15.mdv: строка 2, графа 31",
                           "Ошибка в 15.mdv: строка 3, графа показателя 81"};
        QTest::newRow("a source column 0 with a target")
            << QStringList{mdv(5, 12, false, 7, {}) + QStringLiteral("  012 ")} << -1 << QStringList{}
            << QStringList{"Ошибка в 15.mdv: строка 1, графа 0"};
        QTest::newRow("reading stops at a blank target")
            << QStringList{mdv(5, 12, false, 7, {{1, 2}}), QStringLiteral("        12"),
                           mdv(6, 12, false, 8, {{1, 2}})}
            << -1 << QStringList{"5:12/7+ 1>2"} << QStringList{};
        QTest::newRow("only the chosen row, the form still carries on")
            << QStringList{mdv(5, 30, false, 7, {{1, 2}}), mdv(6, 0, false, 8, {{1, 2}}),
                           mdv(6, 0, false, 9, {{40, 2}})}
            << 6 << QStringList{"6:30/8+ 1>2"} << QStringList{"Ошибка в 15.mdv: строка 3, графа 40"};
    }
    void extraTermLines()
    {
        QFETCH(QStringList, lines);
        const int target = fetch<int>("target");
        PokasNotes notes;
        const std::vector<MdvLine> got =
            parseMdvLines(lines, 15, 12, target < 0 ? std::nullopt : std::optional<int>(target), notes);
        QStringList shown;
        for (const MdvLine& m : got)
            shown << pairsText(m);
        QCOMPARE(shown, fetch<QStringList>("terms"));
        QCOMPARE(notes.lines(), fetch<QStringList>("notes"));
    }

    void termsMergeBySource()
    {
        PokasNotes notes;
        // The two form 12 terms with the same table and row merge into one term with 2 pairs.
        // Terms come out ordered by form: 12, 30, 999. population is indexed by target column
        // minus 1, and it is set for column 3 because form 999 feeds it.
        const PokasFormula f = buildFormula({term(3, 30, 1100, 5, 1, 1), term(3, 12, 1000, 0, 1, 1),
                                             term(3, 12, 1000, 0, 3, 2), term(3, 999, 1, 1, 1, 3)},
                                            3, notes);
        QVERIFY(notes.isEmpty());
        QCOMPARE(f.terms.size(), 3u);
        QCOMPARE(f.terms[0].CODFORM, 12);
        QCOMPARE(f.terms[0].pairs, 2);
        QCOMPARE(f.terms[0].CODGR[1], 3);
        QCOMPARE(f.terms[0].CODGRP[1], 2);
        QCOMPARE(f.terms[1].CODFORM, 30);
        QCOMPARE(f.terms[2].CODFORM, 999);
        QCOMPARE(f.highestForm(), 999);
        QVERIFY(f.population[2]);
        QVERIFY(!f.population[0] && !f.population[1]);
    }

    // Every index is checked: what would reach past an array is left out and named.
    void badIndicesAreLeftOut_data()
    {
        QTest::addColumn<dict::Pokas>("record");
        QTest::addColumn<QString>("note");
        QTest::newRow("term target 0") << term(3, 12, 1000, 0, 1, 0)
                                       << "Проверте формулу Pok:CodGrp=0 (показатель 3, форма 12, строка 0)";
        QTest::newRow("term target 81")
            << term(3, 12, 1000, 0, 1, 81)
            << "Проверте формулу Pok:CodGrp>80 (показатель 3, форма 12, строка 0)";
        QTest::newRow("source column 0") << term(3, 12, 1000, 4, 0, 2)
                                         << "Проверте формулу Pok:CodGr=0 (показатель 3, форма 12, строка 4)";
        QTest::newRow("source column 31")
            << term(3, 12, 1000, 4, 31, 2)
            << "Проверте формулу Pok:CodGr>30 (показатель 3, форма 12, строка 4)";
        QTest::newRow("99 outside the population")
            << term(3, 12, 1000, 4, 99, 2)
            << "Проверте формулу Pok:CodGr=99 (показатель 3, форма 12, строка 4)";
        QTest::newRow("form 0") << term(3, 0, 1000, 4, 1, 2)
                                << "Проверте формулу Pok:CodForm=0 (показатель 3, форма 0, строка 4)";
        QTest::newRow("step target 81")
            << step(3, 1, 81, 1, 2) << "Проверте формулу Qf:CodGr>80 (показатель 3, шаг 1)";
        QTest::newRow("step operand 81")
            << step(3, 2, 1, 1, 81) << "Проверте формулу Qf:CodGr>80 (показатель 3, шаг 2)";
        QTest::newRow("step target 0")
            << step(3, 2, 0, 1, 2) << "Проверте формулу Qf:CodGrp=0 (показатель 3, шаг 2)";
        QTest::newRow("numerator column 81")
            << step(3, 4, 1, 4, 2, 0, 12, 81) << "Проверте формулу Qf:UnicodStr>80 (показатель 3, шаг 4)";
    }
    void badIndicesAreLeftOut()
    {
        QFETCH(dict::Pokas, record);
        PokasNotes notes;
        const PokasFormula f =
            buildFormula({term(3, 12, 1000, 0, 1, 1), record, step(3, 9, 2, 4, 1, 0, 1, 500)}, 3, notes);
        QCOMPARE(notes.lines(), QStringList{fetch<QString>("note")});
        QCOMPARE(f.terms.size(), 1u);
        QCOMPARE(f.terms[0].pairs, 1);
        QCOMPARE(f.steps.size(), 1u);
        // Step 9 has condition 1 and value 500. A value is not checked as a column index, so 500
        // passes though it is above 80.
        QCOMPARE(f.steps[0].NUM, 9); // a value to set is no column: 500 stays
    }

    // The population column of the row stands alone in the first place of its source.
    void ownPopulationOnlyFirst()
    {
        PokasNotes notes;
        // The first source 99 becomes the row's own-population term with one pair. The second 99
        // in the same term is refused and noted. Row 2's ordinary source forms a separate term.
        const PokasFormula f = buildFormula(
            {term(3, 999, 1, 1, 99, 2), term(3, 999, 1, 1, 99, 3), term(3, 999, 1, 2, 1, 4)}, 3, notes);
        QCOMPARE(f.terms.size(), 2u);
        QVERIFY(f.terms[0].takesOwnPopulation());
        QCOMPARE(f.terms[0].pairs, 1);
        QVERIFY(!f.terms[1].takesOwnPopulation());
        QCOMPARE(notes.lines(),
                 QStringList{"Проверте формулу Pok:CodGr=99 (показатель 3, форма 999, строка 1)"});
    }

    void ownTableAndForm_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("row");
        // Type 0 picks the term with the lowest row: form 30 row 0. Type 1 picks the first term,
        // form 12 row 5, which is first because terms are ordered by form.
        QTest::newRow("type 0 takes the lowest row") << 0 << 30 << 0;
        QTest::newRow("type 1 takes the first source") << 1 << 12 << 5;
    }
    void ownTableAndForm()
    {
        PokasNotes notes;
        const PokasFormula f =
            buildFormula({term(3, 12, 1000, 5, 1, 1), term(3, 30, 1100, 0, 1, 2)}, 3, notes);
        const OwnTable own = ownTable(f, fetch<int>("type"));
        QVERIFY(own.valid);
        QCOMPARE(own.form, fetch<int>("form"));
        QCOMPARE(own.row, fetch<int>("row"));
        QVERIFY(!ownTable(PokasFormula{}, 0).valid);
    }

    // Read through the term file's key: terms first, then steps by number, condition code,
    // value column and operand column; other indicators' records are not read.
    void termFileOrder()
    {
        pokasfixture::Installation inst;
        // Records 1 to 4 and 7 are steps of indicator 3 and record 5 is its only term. Record 6
        // belongs to indicator 4 and must not be read.
        inst.set("POKAS.tbl",
                 "table Pokas\nUNICOD|UNICODP|NUM|CODFORM|CODTABL|UNICODSTR|CODGR|HISLO|SNAK|CODGRP\n"
                 "1|3|2|0|0|0|2|0|4|3\n"
                 "2|3|1|12|0|0|3|5|1|3\n"
                 "3|3|1|0|0|4|1|0|3|3\n"
                 "4|3|1|0|0|0|2|0|1|3\n"
                 "5|3|0|12|1000|0|1|0|0|1\n"
                 "6|4|0|12|1000|0|1|0|0|1\n"
                 "7|3|1|0|0|0|1|0|2|3\n");
        inst.build();
        platform::Table<dict::Pokas> POK(PokasFiles{inst.path()}.pokas());
        POK.open();
        PokasNotes notes;
        const PokasFormula f = LoadPokasFormula(POK, 3, notes);
        QCOMPARE(f.terms.size(), 1u);
        QStringList order;
        for (const QF& s : f.steps)
            order << QStringLiteral("%1/%2/%3/%4").arg(s.NUM).arg(s.CODFOR).arg(s.UNICODSTR).arg(s.CODGR);
        // Records 7 and 4 differ only by operand column (1 before 2). Record 3 follows on its
        // value column 4, then record 2 on condition 12, and record 1 comes last as step 2.
        QCOMPARE(order, QStringList({"1/0/0/1", "1/0/0/2", "1/0/4/1", "1/12/0/3", "2/0/0/2"}));

        // 40000 is above 32767, so it is noted and yields no terms rather than being read.
        const PokasFormula none = LoadPokasFormula(POK, 40000, notes);
        QVERIFY(!none.hasTerms());
        QCOMPARE(notes.lines(), QStringList{"Код показателя 40000 больше 32767: показатель не считается"});
    }

    // A catalogue id the terms cannot name is not listed.
    void catalogueLeavesOutIdsPastTheTerms()
    {
        pokasfixture::Installation inst;
        inst.set("TablP.dat.tbl",
                 "table tabl\nUNICODT|CODFORM|CODTABL|A|NAMEL|NAME\n"
                 "7|12|2|3|2025 2025|Второй\n5|12|1|3|2025 2025|Первый\n9|30|1|3|2025 2025|Чужой\n");
        inst.build();
        // The builder refuses such ids; a catalogue from elsewhere may still hold one.
        platform::Table<dict::tabl> TAB(PokasFiles{inst.path()}.tablP());
        TAB.open();
        dict::tabl big;
        big.UNICODT = 40000;
        big.CODFORM = platform::Decimal(12);
        big.CODTABL = platform::Decimal(3);
        // The table is reopened to add a record that the file builder would not write.
        TAB.add(big);
        TAB.close();
        PokasStore store(inst.path());
        PokasNotes notes;
        std::vector<int> ids;
        for (const QST& e : store.catalogue(12, notes))
            ids.push_back(e.UNICODT);
        // Only form 12's entries are listed: 5 and 7, without 40000 and without form 30's 9. The
        // oversized id is noted once.
        QCOMPARE(ids, std::vector<int>({5, 7}));
        QCOMPARE(notes.lines(), QStringList{"Код показателя 40000 больше 32767: показатель не считается"});
        // Form 0 lists every form: 3 of the 4 records, since 40000 is still left out. The entry
        // lookup for 40000 returns nothing.
        QCOMPARE(store.catalogue(0, notes).size(), 3u);
        QVERIFY(!store.entry(40000));
    }

    // Every file is opened for reading only: a missing definition or reference file is the
    // error of the file, and is not made on the way; a year without its row list is noted.
    void missingFilesAreNotMade_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("catalogue") << "TablP.dat";
        QTest::newRow("column file") << "GrafaP.dat";
        QTest::newRow("list formats") << "SapkiP.tps";
        QTest::newRow("terms") << "POKAS";
        QTest::newRow("institutions") << "BOLN";
        QTest::newRow("districts") << "REGION1";
        QTest::newRow("rows of a year") << "2024/Stroka.dat";
    }
    void missingFilesAreNotMade()
    {
        QFETCH(QString, file);
        pokasfixture::Installation inst;
        inst.build();
        const QFileInfo info(QDir(inst.path()).filePath(file));
        // A file is matched with or without an extension, and exactly one must exist before it is
        // removed.
        const QStringList found =
            info.dir().entryList({info.fileName() + ".*", info.fileName()}, QDir::Files);
        QCOMPARE(found.size(), 1);
        const QString path = info.dir().filePath(found[0]);
        QVERIFY(QFile::remove(path));
        PokasNotes notes;
        std::optional<platform::FileError> error;
        try {
            // The store, the reference and the year's rows are each opened in turn. The first
            // missing file throws and ends the try block.
            const PokasStore store(inst.path());
            readPokasReference(inst.path());
            readYearRows(SetYearFileNames(inst.path(), 2024), 12, notes);
        } catch (const platform::FileError& e) {
            error = e;
        }
        // Only the year's row list is given with a year folder. Its absence becomes a note naming
        // the path, not an error.
        if (file.contains('/')) {
            QVERIFY(!error);
            QCOMPARE(notes.lines(), QStringList{"Нет описания строк за 2024 год: " + path});
        } else {
            QVERIFY(error);
            QCOMPARE(error->code(), platform::FileErrorCode::FileNotFound);
            QCOMPARE(error->path(), path);
            QVERIFY(notes.isEmpty());
        }
        // Whichever way the file was missing, opening must not have created it.
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestPokasDefinitions)
#include "tst_pokasdefinitions.moc"
