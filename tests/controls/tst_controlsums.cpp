// The control engine's plain sums: a row whose values all have 2 places is summed without a
// rounding and a range test per term where its largest value keeps every partial sum inside
// the range. Generated reports near the range's edge, with 2- and 3-place values mixed, give
// the same errors, texts and overflow messages as the same reports with one more value of 3
// places in every row (position 35, which no rule reads), whose sums are all checked.

#include "ControlFixture.h"

#include <QTest>

#include <random>

using namespace controls;
using namespace fixture;

namespace {

// Rows of the fixture's form, one undescribed (25) and one absent from every report (12).
constexpr int Rows[] = {1, 2, 3, 4, 5, 6, 10, 11, 25};

class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }
    int anyRow() { return pick(0, 9) == 9 ? 12 : Rows[pick(0, int(std::size(Rows)) - 1)]; }
    int sign() { return pick(0, 1) ? 1 : -1; }

    // Thousandths: zeros, small values, values near DECIMAL(15,2)'s edge and past it (as
    // typed in the entry), of 2 places or of 3.
    std::int64_t value(bool threePlaces)
    {
        std::int64_t v = 0;
        switch (pick(0, 5)) {
        case 0:
            return 0;
        case 1:
            v = pick(0, 99999) * 10;
            break;
        case 2:
            v = std::uniform_int_distribution<std::int64_t>(1, 999'999'999'999)(m_random) * 10'000;
            break;
        case 3:
            v = 9'999'999'999'999'990 - pick(0, 1000) * 10;
            break;
        case 4:
            v = std::uniform_int_distribution<std::int64_t>(0, 3'000'000'000'000'000)(m_random) * 10;
            break;
        default:
            v = std::uniform_int_distribution<std::int64_t>(0, 999'999'999'999'999)(m_random) * 10 +
                pick(0, 9) * 10'000'000'000'000'000;
        }
        if (threePlaces)
            v += pick(1, 9);
        return sign() * v;
    }

    void fill(Form& f)
    {
        for (int k = 0, n = pick(1, 6); k < n; ++k) {
            std::vector<int> terms;
            for (int t = 0, m = pick(1, 8); t < m; ++t)
                terms.push_back(sign() * anyRow());
            dict::ContrStr r =
                rowRule(QString::number(k + 1), pick(0, 1) ? 0 : pick(2, 8), anyRow(), pick(1, 7), {});
            std::copy(terms.begin(), terms.end(), r.S1);
            f.rules.rowRules.push_back(r);
        }
        for (int k = 0, n = pick(0, 4); k < n; ++k) {
            dict::ContrTab r = tableRule(QString::number(k + 1), anyRow(), pick(3, 8), pick(1, 6), {});
            for (int t = 0, m = pick(1, 8); t < m; ++t) {
                r.US1[t] = sign() * anyRow();
                r.CODGRS1[t] = pick(3, 8);
            }
            f.rules.tableRules.push_back(r);
        }
        for (int k = 0, n = pick(0, 6); k < n; ++k) {
            const bool first = pick(0, 1);
            const int offset = first ? 3 : 2, columns = first ? 4 : 5;
            dict::ContrGr r = columnRule(k + 1, first ? 1000 : 2000, pick(0, 2) ? 0 : anyRow(),
                                         offset + pick(1, columns), pick(1, 7), {});
            for (int t = 0, m = pick(1, 24); t < m; ++t)
                r.S1[t] = sign() * (offset + pick(1, columns));
            f.rules.columnRules.push_back(r);
        }
        for (const int id : Rows) {
            if (id == 12 || pick(0, 5) == 0)
                continue;
            dict::QSU row;
            row.UNICODSTR = id;
            row.CODTABL = id >= 10 ? 2000 : 1000;
            const bool threePlaces = pick(0, 3) == 0;
            for (int c = 0; c < 5; ++c)
                row.DATA[size_t(c)] = Decimal::fromRaw(value(threePlaces && pick(0, 1)));
            f.report.push_back(row);
        }
    }

private:
    std::mt19937 m_random;
};

QStringList described(const std::vector<ControlError>& errors)
{
    QStringList out;
    for (const ControlError& e : errors)
        out << e.KOD + QLatin1Char('|') + e.CODTABL.toPlain() + QLatin1Char('|') + e.OTKL.toPlain() +
                   QLatin1Char('|') + QString::number(e.CODGR) + QLatin1Char('|') + e.S;
    return out;
}

// The report's errors and messages, and those of its twin whose sums are all checked.
struct Twins
{
    QStringList plain, checked;
    QStringList plainSaid, checkedSaid;

    explicit Twins(const Form& f)
    {
        dict::ReportRows twin = f.report;
        for (dict::QSU& row : twin)
            row.DATA[34] = Decimal::fromRaw(1);
        ControlEngine engine(ControlPlan(Decimal(12), f.rules, f.tables));
        platform::Diagnostics a, b;
        plain = described(engine.run(ReportView(f.report), a));
        checked = described(engine.run(ReportView(twin), b));
        plainSaid = a.texts();
        checkedSaid = b.texts();
    }
};

} // namespace

class TstControlSums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainSumsAreTheCheckedSums()
    {
        Generator g(20260315);
        int overflows = 0, failures = 0;
        for (int round = 0; round < 3000; ++round) {
            Form f;
            g.fill(f);
            const Twins t(f);
            QCOMPARE(t.plain, t.checked);
            QCOMPARE(t.plainSaid, t.checkedSaid);
            failures += int(t.plain.size());
            for (const QString& text : t.plainSaid)
                overflows += text.startsWith(QStringLiteral("Переполнение суммы"));
        }
        // The generated reports reach both sides of the range's edge.
        QVERIFY(overflows > 300);
        QVERIFY(failures > 3000);
    }

    // A target and two terms of each kind of rule, at the edge of the range: rows 2 and 3
    // (row and inter-table rules) or columns 5 and 6 of row 1 (column rules).
    void edgesOfTheRange_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("overflow");
        QTest::newRow("rounding carries the sum onto the edge") << "0"
                                                                << "5000000000000.005"
                                                                << "4999999999999.99" << true;
        QTest::newRow("just inside") << "0"
                                     << "5000000000000"
                                     << "4999999999999.99" << false;
        QTest::newRow("the largest term") << "1"
                                          << "9999999999999.99"
                                          << "0" << false;
        QTest::newRow("two largest terms") << "1"
                                           << "9999999999999.99"
                                           << "9999999999999.99" << true;
        QTest::newRow("largest less largest") << "1"
                                              << "9999999999999.99"
                                              << "-9999999999999.99" << false;
        QTest::newRow("a 2-place target past the range") << "20000000000000"
                                                         << "1"
                                                         << "2" << true;
        QTest::newRow("a 2-place term past the range") << "5"
                                                       << "20000000000000"
                                                       << "-20000000000000" << true;
    }
    void edgesOfTheRange()
    {
        QFETCH(QString, target);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, overflow);
        Form f;
        f.rules.rowRules = {rowRule("1", 4, 1, 1, {2, 3})};
        f.rules.tableRules = {tableRule("2", 1, 4, 1, {{2, 4}, {3, 4}})};
        f.rules.columnRules = {columnRule(3, 1000, 1, 4, 1, {5, 6})};
        f.row(1, 1000, {target, first, second}).row(2, 1000, {first}).row(3, 1000, {second});
        const Twins t(f);
        QCOMPARE(t.plain, t.checked);
        QCOMPARE(t.plainSaid, t.checkedSaid);
        QCOMPARE(!t.plainSaid.isEmpty(), overflow);
    }
};

QTEST_GUILESS_MAIN(TstControlSums)
#include "tst_controlsums.moc"
