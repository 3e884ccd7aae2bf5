// The designer's computation: breakdowns, filters, earlier codes, totals and sub-totals, and
// the sparse result above 120 cells.

#include "DesignFixture.h"
#include "svod/DesignCompute.h"

#include <QTest>

using namespace svod;
using designfixture::cell;
using designfixture::directory;
using designfixture::Installation;
using platform::Decimal;

namespace {

// Report records held in memory: (year, form, row) -> (district, institution, 30 values).
class MemorySource : public DesignSource
{
public:
    // One report record carrying a single value; scanRow passes it for column 1 only.
    struct Record
    {
        int year, form, row, codreg, coduch;
        double value; // in column 1
    };
    std::vector<Record> records;
    // Visits records in vector order. For each one matching year, form and row, it builds one
    // value per requested column: the record's value for column 1 and a default Decimal for any
    // other. It then passes the district and institution codes with those values to take.
    void scanRow(int year, int form, int row, const std::vector<int>& columns, const Take& take) override
    {
        for (const Record& r : records) {
            if (r.year != year || r.form != form || r.row != row)
                continue;
            std::vector<Decimal> values;
            for (int c : columns)
                values.push_back(c == 1 ? Decimal::fromDouble(r.value) : Decimal());
            take(r.codreg, r.coduch, values.data());
        }
    }
};

// What one computation gives: the result and the diagnostics texts gathered while it ran.
struct Run
{
    DesignComputed result;
    QStringList messages;
};

// One Diagnostics object is given both to the file source and to the computation, so messages from
// reading and from summing end up together in messages. Defaults: no filters, no sub-totals, the
// fixture directory.
Run compute(const Installation& inst, DesignCells cells, Breakdown b, const DesignFilters& f = {},
            SubTotals s = SubTotals::None, const SwodDirectory& d = directory())
{
    platform::Diagnostics diagnostics;
    const auto source = designFileSource(inst.path(), diagnostics);
    Run run;
    run.result = ComputeDesignReport(cells, b, s, f, d, *source, diagnostics);
    run.messages = diagnostics.texts();
    return run;
}

// "REG|UCH|values" per row, the values in plain form.
QStringList rowTexts(const DesignResult& result)
{
    QStringList out;
    for (const QAC& r : result) {
        QStringList v;
        for (const Decimal& d : r.DATA)
            v << d.toPlain();
        out << r.REG + QLatin1Char('|') + r.UCH + QLatin1Char('|') + v.join(QLatin1Char(' '));
    }
    return out;
}

// Puts the chosen codes into a hand-off and lets designFilters turn them into filters. As
// earlierCodesOfAPastYear shows, the filter codes then include earlier codes, e.g. 203 gives 203,
// 2031, 2030.
DesignFilters selection(std::vector<int> codes, const SwodDirectory& d = directory())
{
    SwodHandOff h;
    for (int c : codes)
        h.QSU.push_back({c, QString(), 0});
    platform::Diagnostics diagnostics;
    return designFilters(h, d, diagnostics);
}

// Row 1 of 2025 in columns 1 and 4, so every result row carries two values.
const DesignCells TwoCells{cell(2025, 1, 1), cell(2025, 1, 4)};

} // namespace

class TestDesignCompute : public QObject
{
    Q_OBJECT

    // The installation is only read: one for all.
    std::unique_ptr<Installation> m_inst;

private Q_SLOTS:
    void initTestCase() { m_inst = std::make_unique<Installation>(); }
    void breakdowns_data();
    void breakdowns();
    void subTotalsByDistrict();
    void subTotalsByKindAndLegalEntity_data();
    void subTotalsByKindAndLegalEntity();
    void legalEntityWithoutOwnReport();
    void unitsOfAnUnknownLegalEntityStayRows();
    void regionCodesAsSumFilters_data();
    void regionCodesAsSumFilters();
    void cityVillageAndKinds_data();
    void cityVillageAndKinds();
    void earlierCodesOfAPastYear();
    void chainOfEarlierCodes();
    void unknownSelectedCodesToldOnce();
    void sparseAgreesWithTheTable_data();
    void sparseAgreesWithTheTable();
    void sparseNamesAndOrder();
    void sparseKeysPast16Bits();
    void missingReportFileIsTold();
    void fullListAddsEmptyRows();
};

// Breakdown numbers 1, 2, 3 and 5 are districts, institutions, kinds and legal entities. The total
// row holds the row count in UCH and the sums. For districts, 18 + 128 + 0 = 146 over 3 rows. For
// institutions, 10 + 5 + 3 + 100 + 20 + 7 + 1 = 146 over 7 rows, and the records of unknown code
// 999 form a Заозерный row with an empty UCH plus a message.
void TestDesignCompute::breakdowns_data()
{
    QTest::addColumn<int>("breakdown");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("districts, the empty one too")
        << 1 << QStringList{"Береговой||18 1.75", "Заозерный||128 0", "Пустой||0 0", "Всего |3|146 1.75"}
        << QStringList{};
    QTest::newRow("institutions")
        << 2 << QStringList{"Береговой|Береговая ЦРБ|10 1.5",       "Береговой|Устьинская УБ|5 0",
                            "Береговой|Песчанский ФАП*|3 0.25",     "Заозерный||100 0",
                            "Заозерный|Заозерная ЦРБ|20 0",         "Заозерный|Кедровская УБ|7 0",
                            "Заозерный|Кедровская амбулатория|1 0", "Всего |7|146 1.75"}
        << QStringList{"Не найден код ЛПУ 999"};
    QTest::newRow("kinds, unknown institutions before the total")
        << 3 << QStringList{"ЦРБ||30 1.5",      "Участковая||12 0",          "ФАП||3 0.25",
                            "Амбулатория||1 0", "Не найден код ЛПУ ||100 0", "Всего |5|146 1.75"}
        << QStringList{};
    QTest::newRow("legal entities") << 5 << QStringList{"Береговой|Береговая ЦРБ|18 1.75",
                                                        "Заозерный||100 0",
                                                        "Заозерный|Заозерная ЦРБ|20 0",
                                                        "Заозерный|Кедровская УБ|7 0",
                                                        "Заозерный|Кедровская амбулатория|1 0",
                                                        "Всего |7|146 1.75"}
                                    << QStringList{"Не найден код ЛПУ 999"};
}

// Two cells stay far below the sparse threshold, so every breakdown must give a table.
void TestDesignCompute::breakdowns()
{
    QFETCH(int, breakdown);
    const Installation& inst = *m_inst;
    const Run run = compute(inst, TwoCells, Breakdown(breakdown));
    QVERIFY(!run.result.sparse);
    QTEST(rowTexts(run.result.rows), "expected");
    QTEST(run.messages, "messages");
}

void TestDesignCompute::subTotalsByDistrict()
{
    const Installation& inst = *m_inst;
    // District 1 has one chosen institution: no sub-total, and its values stay out of the next.
    const Run run = compute(inst, {cell(2025, 1, 1)}, Breakdown::Institutions, selection({101, 201, 202}),
                            SubTotals::Districts);
    // "Всего.Заозерный" sums 20 + 7 over 2 institutions at LEVEL 3, below institution rows at
    // LEVEL 2. The grand total counts all 3 rows: 10 + 20 + 7 = 37.
    QCOMPARE(rowTexts(run.result.rows),
             (QStringList{"Береговой|Береговая ЦРБ|10", "Заозерный|Заозерная ЦРБ|20",
                          "Заозерный|Кедровская УБ|7", "Всего.Заозерный|2|27", "Всего |3|37"}));
    QCOMPARE(run.result.rows[2].LEVEL, 2);
    QCOMPARE(run.result.rows[3].LEVEL, 3);
}

// With kinds, a sub-total follows the ЦРБ (10 + 20) and Участковая (5 + 7) groups, but not the
// lone ФАП. With legal entities, 102 and 103 come before their legal entity 101, followed by the
// sub-total 5 + 3 + 10 = 18 over 3 rows.
void TestDesignCompute::subTotalsByKindAndLegalEntity_data()
{
    QTest::addColumn<int>("subTotals");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("kinds") << int(SubTotals::Kinds)
                           << QStringList{"Береговой|Береговая ЦРБ|10",
                                          "Заозерный|Заозерная ЦРБ|20",
                                          "Всего.ЦРБ|2|30",
                                          "Береговой|Устьинская УБ|5",
                                          "Заозерный|Кедровская УБ|7",
                                          "Всего.Участковая|2|12",
                                          "Береговой|Песчанский ФАП*|3",
                                          "Всего |5|45"};
    QTest::newRow("legal entities") << int(SubTotals::LegalEntities)
                                    << QStringList{"Береговой|Устьинская УБ|5",
                                                   "Береговой|Песчанский ФАП*|3",
                                                   "Береговой|Береговая ЦРБ|10",
                                                   "Всего.Береговой Береговая ЦРБ|3|18",
                                                   "Заозерный|Заозерная ЦРБ|20",
                                                   "Заозерный|Кедровская УБ|7",
                                                   "Всего |5|45"};
}

void TestDesignCompute::subTotalsByKindAndLegalEntity()
{
    QFETCH(int, subTotals);
    const Installation& inst = *m_inst;
    const Run run = compute(inst, {cell(2025, 1, 1)}, Breakdown::Institutions,
                            selection({101, 102, 103, 201, 202}), SubTotals(subTotals));
    QTEST(rowTexts(run.result.rows), "expected");
}

// Only the units 102 and 103 are chosen, yet they fold into one row named for their legal entity:
// 5 + 3 = 8 in column 1 and 0 + 0.25 in column 4.
void TestDesignCompute::legalEntityWithoutOwnReport()
{
    const Installation& inst = *m_inst;
    const Run run = compute(inst, TwoCells, Breakdown::LegalEntities, selection({102, 103}));
    QCOMPARE(rowTexts(run.result.rows), (QStringList{"Береговой|Береговая ЦРБ|8 0.25", "Всего |3|8 0.25"}));
}

// S of 202 and 203 is set to a value whose legal entity, per the comment, boln lacks. Their units
// are expected to stay as rows under their own names, and the non-total rows still add up to the
// total row.
void TestDesignCompute::unitsOfAnUnknownLegalEntityStayRows()
{
    const Installation& inst = *m_inst;
    SwodDirectory d = directory();
    d.boln[202].S = QStringLiteral("3 00777"); // a legal entity that boln does not know
    d.boln[203].S = QStringLiteral("3 00777");
    const Run run = compute(inst, TwoCells, Breakdown::LegalEntities, {}, SubTotals::None, d);
    QStringList names;
    std::vector<Decimal> sum(2);
    for (const QAC& r : run.result.rows) {
        if (r.isTotal())
            continue;
        names << r.UCH;
        sum[0] += r.DATA[0];
        sum[1] += r.DATA[1];
    }
    QVERIFY(names.contains(QStringLiteral("Кедровская УБ")));
    QVERIFY(names.contains(QStringLiteral("Кедровская амбулатория")));
    QCOMPARE(sum, run.result.rows.back().DATA);
}

// Each row gives a region code and the districts whose records should be summed. For example, 400
// takes 100, 150 and 200, while 600 takes the districts whose boln entry was built with "3", here
// 1 and 150.
void TestDesignCompute::regionCodesAsSumFilters_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("summed"); // the districts whose records are summed
    QTest::newRow("251: districts") << 251 << "1 99";
    QTest::newRow("400: 100 to 200") << 400 << "100 150 200";
    QTest::newRow("500: up to 200") << 500 << "1 99 100 150 200";
    QTest::newRow("600: category 3 of boln") << 600 << "1 150";
    QTest::newRow("a district") << 150 << "150";
    QTest::newRow("none") << 0 << "1 99 100 150 200 201";
}

// One record of value 1 per district, with institution codes 1..6 in the loop's order. Under
// Breakdown::Districts, the test reads each row's CODUCH as the district summed.
void TestDesignCompute::regionCodesAsSumFilters()
{
    QFETCH(int, region);
    MemorySource src;
    SwodDirectory d;
    int code = 1;
    for (int district : {1, 99, 100, 150, 200, 201}) {
        src.records.push_back({2025, 12, 1, district, code, 1});
        d.boln[code] =
            designfixture::bol(code, district, 1, 1, district == 1 || district == 150 ? "3" : "2", 0, "x");
        ++code;
    }
    DesignFilters f;
    f.region = region;
    DesignCells cells{cell(2025, 1, 1)};
    platform::Diagnostics diagnostics;
    const DesignComputed r =
        ComputeDesignReport(cells, Breakdown::Districts, SubTotals::None, f, d, src, diagnostics);
    QStringList summed;
    for (const QAC& row : r.rows)
        if (!row.isTotal() && !row.DATA[0].isZero())
            summed << QString::number(row.CODUCH);
    QTEST(summed.join(QLatin1Char(' ')), "summed");
}

// Kind 1 sums to 30, the two ЦРБ at 10 + 20. With the legal-entity switch, it sums to 38 = 18 +
// 20, the Береговая ЦРБ taking in its units. Every row expects the same single message about 999.
void TestDesignCompute::cityVillageAndKinds_data()
{
    QTest::addColumn<int>("cityVillage");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("legalEntity");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("messages");
    const QStringList unknown{"нет ЛПУ c OTC:codUch=999"};
    QTest::newRow("city") << 1 << QList<int>{} << 0 << "10" << unknown;
    QTest::newRow("village, 2 and 3") << 2 << QList<int>{} << 0 << "36" << unknown;
    QTest::newRow("kind 1") << 0 << QList<int>{1} << 0 << "30" << unknown;
    QTest::newRow("kind 1 of the legal entities") << 0 << QList<int>{1} << 1 << "38" << unknown;
    QTest::newRow("kinds 2 and 8, village") << 2 << QList<int>{2, 8} << 0 << "13" << unknown;
}

void TestDesignCompute::cityVillageAndKinds()
{
    QFETCH(int, cityVillage);
    QFETCH(QList<int>, kinds);
    QFETCH(int, legalEntity);
    const Installation& inst = *m_inst;
    DesignFilters f;
    f.cityVillage = cityVillage;
    f.legalEntity = legalEntity;
    f.kinds.assign(kinds.begin(), kinds.end());
    const Run run = compute(inst, {cell(2025, 1, 1)}, Breakdown::Institutions, f);
    QTEST(run.result.totals[0].toPlain(), "total");
    QTEST(run.messages, "messages");
}

// Choosing 203 adds 2031 and 2030 to the filter codes, so the 2024 cell also sums records filed
// under those codes: 6 for 2024 against 1 for 2025.
void TestDesignCompute::earlierCodesOfAPastYear()
{
    const Installation& inst = *m_inst;
    const DesignFilters f = selection({203});
    QCOMPARE(f.codes, (std::vector<int>{203, 2031, 2030}));
    const Run run = compute(inst, {cell(2024, 1, 1), cell(2025, 1, 1)}, Breakdown::Institutions, f);
    QCOMPARE(run.result.totals[0].toPlain(), QStringLiteral("6"));
    QCOMPARE(run.result.totals[1].toPlain(), QStringLiteral("1"));
}

// From code 1, the chain is expected to reach 13 but not 14, with a message about 13. Code 20 adds
// 21 even though 21 is not in boln, with a message about 20.
void TestDesignCompute::chainOfEarlierCodes()
{
    SwodDirectory d;
    // 1 names 2 as its earlier code, 2 names 3, ... 13 names 14: 13 links.
    for (int code = 1; code <= 14; ++code)
        d.boln[code] = designfixture::bol(code, 1, 1, 1, "3", code < 14 ? code + 1 : 0, "x");
    d.boln[20] = designfixture::bol(20, 1, 1, 1, "3", 21, "x"); // 21 is not in boln
    platform::Diagnostics diagnostics;
    const std::vector<int> codes = AddOldUchCodes({{1, {}, 0}, {20, {}, 0}}, d, diagnostics);
    QCOMPARE(codes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 21}));
    QCOMPARE(diagnostics.texts(), (QStringList{"11в boln неверен старый уникод в лпу 13",
                                               "в boln неверен старый уникод в лпу 20"}));
}

// Codes absent from the directory are dropped and reported together in one message ending "998,
// 999"; only 101 is kept.
void TestDesignCompute::unknownSelectedCodesToldOnce()
{
    platform::Diagnostics diagnostics;
    const std::vector<int> codes =
        AddOldUchCodes({{101, {}, 0}, {998, {}, 0}, {999, {}, 0}}, directory(), diagnostics);
    QCOMPARE(codes, std::vector<int>{101});
    QCOMPARE(diagnostics.size(), 1);
    QVERIFY(diagnostics.texts()[0].endsWith(QStringLiteral("998, 999")));
}

void TestDesignCompute::sparseAgreesWithTheTable_data()
{
    QTest::addColumn<int>("breakdown");
    for (int b = 1; b <= 4; ++b)
        QTest::newRow(qPrintable(QString::number(b))) << b;
}

// cycle(120) stays a table and cycle(121) turns sparse. The first 120 totals must agree. The
// sparse rows leave out the total row, hence the -1. Sums with NN up to 120 must equal the
// non-zero values in the table.
void TestDesignCompute::sparseAgreesWithTheTable()
{
    QFETCH(int, breakdown);
    const Installation& inst = *m_inst;
    const Run table = compute(inst, designfixture::cycle(120), Breakdown(breakdown));
    const Run sparse = compute(inst, designfixture::cycle(121), Breakdown(breakdown));
    QVERIFY(!table.result.sparse);
    QVERIFY(sparse.result.sparse);
    for (int c = 0; c < 120; ++c)
        QCOMPARE(sparse.result.totals[std::size_t(c)], table.result.totals[std::size_t(c)]);
    QCOMPARE(int(sparse.result.big.rows.size()), int(table.result.rows.size()) - 1);
    // Every non-zero value of the table is in the sparse result, and nothing else.
    int values = 0;
    for (const QAC& r : table.result.rows)
        if (!r.isTotal())
            for (int c = 0; c < 120; ++c)
                values += r.DATA[std::size_t(c)].isZero() ? 0 : 1;
    int sparseValues = 0;
    for (const QSUM_S& s : sparse.result.big.sums)
        sparseValues += s.NN <= 120 ? 1 : 0;
    QCOMPARE(sparseValues, values);
}

// Sparse kind rows are numbered from 1 in kind order, with unknown institutions last. Institution
// rows run 999 first, then 101 upward. Index 3 is 103, a unit of 101, at LEVEL 1 with WHOD 101.
void TestDesignCompute::sparseNamesAndOrder()
{
    const Installation& inst = *m_inst;
    const Run kinds = compute(inst, designfixture::cycle(121), Breakdown::Kinds);
    QStringList names;
    for (const QS_S& r : kinds.result.big.rows)
        names << QString::number(r.NN) + QLatin1Char(' ') + r.REG;
    QCOMPARE(names, (QStringList{"1 ЦРБ", "2 Участковая", "3 ФАП", "4 Амбулатория", "5 Не найден код ЛПУ "}));
    const Run inst2 = compute(inst, designfixture::cycle(121), Breakdown::Institutions);
    QStringList order;
    for (const QS_S& r : inst2.result.big.rows)
        order << QString::number(r.CODUCH);
    QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("999 101 102 103 201 202 203"));
    QCOMPARE(inst2.result.big.rows[3].LEVEL, 1);
    QCOMPARE(inst2.result.big.rows[3].WHOD, 101);
}

void TestDesignCompute::sparseKeysPast16Bits()
{
    // 70001 and 4465 are one number in 16 bits.
    MemorySource src;
    src.records = {{2025, 12, 1, 1, 70001, 2}, {2025, 12, 1, 1, 4465, 3}};
    // 121 cells force the sparse result even with only two records.
    DesignCells cells = designfixture::cycle(121);
    platform::Diagnostics diagnostics;
    const DesignComputed r =
        ComputeDesignReport(cells, Breakdown::Institutions, SubTotals::None, {}, {}, src, diagnostics);
    QVERIFY(r.sparse);
    QStringList keys;
    for (const QS_S& row : r.big.rows)
        keys << QString::number(row.CODUCH);
    // The keys stay apart and sort by full value, 4465 before 70001, and the total is 2 + 3 = 5.
    QCOMPARE(keys.join(QLatin1Char(' ')), QStringLiteral("4465 70001"));
    QCOMPARE(r.totals[0].toPlain(), QStringLiteral("5"));
    QCOMPARE(r.big.sums.front().CODUCH, 4465);
    QCOMPARE(r.big.sums.back().CODUCH, 70001);
}

void TestDesignCompute::missingReportFileIsTold()
{
    const Installation& inst = *m_inst;
    DesignCells cells{cell(2025, 1, 1)};
    // No report file of form 30 exists for 2025: one message, and the total stays 0.
    cells[0].FORMA = 30;
    const Run run = compute(inst, cells, Breakdown::Districts);
    QCOMPARE(run.messages.size(), 1);
    QVERIFY(run.messages[0].startsWith(QStringLiteral("Нет отчетов формы 30 за 2025г.")));
    QCOMPARE(run.result.totals[0].toPlain(), QStringLiteral("0"));
}

void TestDesignCompute::fullListAddsEmptyRows()
{
    const Installation& inst = *m_inst;
    Run run = compute(inst, {cell(2025, 1, 4)}, Breakdown::Institutions);
    DesignResult rows = run.result.rows;
    // Drops the total row. Only 101 and 103 had non-zero values in column 4, so AddFullUchList
    // adds 202 at 0 and does not repeat 101.
    rows.pop_back();
    AddFullUchList(rows, {{101, {}, 0}, {202, {}, 0}}, Breakdown::Institutions, 1, directory());
    QCOMPARE(rowTexts(rows), (QStringList{"Береговой|Береговая ЦРБ|1.5", "Береговой|Песчанский ФАП*|0.25",
                                          "Заозерный|Кедровская УБ|0"}));
}

QTEST_GUILESS_MAIN(TestDesignCompute)
#include "tst_designcompute.moc"
