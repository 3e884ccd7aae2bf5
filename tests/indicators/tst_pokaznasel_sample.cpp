// The population-health indicators of one territory of the sample installation, three years,
// the region and the districts, against the values worked out here from the sample's own
// records, formula by formula; the window on the sample.

#include "support/MessageDouble.h"
#include "support/Shots.h"

#include "data/InstallBuilder.h"
#include "indicators/PokazNaselWindow.h"
#include "platform/Decimal.h"
#include "platform/Table.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace indicators::nasel;

namespace {

constexpr int Territory = 9; // Сосновский район: no mean population in 2025
constexpr int Year = 2026;
const int Forms[] = {900, 999, 304, 124, 123, 122, 121, 303, 32, 13, 302, 17, 57, 40, 305, 306};

struct Record
{
    int CODREG;
    int UNICODSTR;
    std::vector<double> DATA;
};

// The records of one form and year, in file order.
std::vector<Record> readAll(const QString& folder, int year, int form)
{
    std::vector<Record> out;
    const QString path =
        QStringLiteral("%1/%2/F%3.dat").arg(folder).arg(year).arg(form, 4, 10, QLatin1Char('0'));
    if (!QFile::exists(path))
        return out;
    platform::Table<dict::otchet> t(path);
    t.setMayCreate(false);
    t.open();
    t.set();
    dict::otchet OTC;
    while (t.next(OTC)) {
        Record r{OTC.CODREG, OTC.UNICODSTR, {}};
        for (const platform::Decimal& d : OTC.DATA)
            r.DATA.push_back(d.toDouble());
        out.push_back(r);
    }
    return out;
}

// Whose records a value sums: a district's own, the whole region's or the districts'.
struct Whose
{
    enum Kind { District, Region, Districts };
    Kind kind = District;
    int code = Territory;

    bool counts(int CODREG) const
    {
        return kind == Region || (kind == Districts ? CODREG < 100 : CODREG == code);
    }
    // The region code of its base values in F0900.dat.
    int baseCode() const { return kind == Region ? 250 : kind == Districts ? 251 : code; }
};

// The sample's records of one year, and what the formulas take of them for one territory.
struct Year3
{
    std::map<int, std::vector<Record>> forms;
    Whose whose;

    double S(int form, int row, int column) const
    {
        double total = 0;
        for (const Record& r : forms.at(form))
            if (r.UNICODSTR == row && whose.counts(r.CODREG))
                total += r.DATA[std::size_t(column - 1)];
        return total;
    }
    // The population of the population file alone, in every variant.
    double P(int row, int column) const { return std::trunc(S(999, row, column)); }
    // The base value of an indicator: the last record of the territory and row.
    double base(int id) const
    {
        double value = 0;
        for (const Record& r : forms.at(900))
            if (r.UNICODSTR == id && r.CODREG == whose.baseCode())
                value = r.DATA[0];
        return value;
    }
};

const QS& rowOf(const PokazRun& run, int id)
{
    const auto it =
        std::find_if(run.list.begin(), run.list.end(), [id](const QS& r) { return r.UNICOD == id; });
    if (it == run.list.end())
        throw std::out_of_range("no list row " + std::to_string(id));
    return *it;
}

double r1(double x)
{
    return platform::roundDouble(x, 1);
}

// The expected value of indicator `id` in the year `y` (k = 1 is Y; 41 and 42 read column 6
// for Y and column 5 before).
double expected(int id, const Year3& y, int k)
{
    const auto S = [&](int f, int r, int c) { return y.S(f, r, c); };
    const auto P = [&](int r, int c) { return y.P(r, c); };
    // A rate of the per-form calculators keeps the base value over a denominator of 0; one of
    // the windowless calculator is then 0.
    const auto kept = [&](double den, const std::function<double()>& rate) {
        return den > 0 ? r1(rate()) : y.base(id);
    };
    const auto zero = [&](double den, const std::function<double()>& rate) {
        return den > 0 ? r1(rate()) : 0.0;
    };
    const double H304 = S(304, 175, 3) + S(304, 175, 7) + S(304, 175, 10);
    const double H = S(304, 175, 3) + S(304, 175, 7) + S(304, 175, 9);
    const double D303 = S(303, 268, 1);
    const double B = S(32, 78, 1) + S(32, 78, 3) + S(32, 78, 5);
    const double d32 = S(32, 77, 4) + S(32, 77, 6);
    const int x = k == 1 ? 6 : 5;
    const double v41 = S(303, 268, 1) + S(303, 268, x) + S(303, 356, 1) + S(303, 389, 1);
    switch (id) {
    case 34:
        return y.base(34) + S(999, 1, 1);
    case 35:
        return S(304, 175, 1);
    case 36:
        return kept(P(2, 1), [&] { return S(304, 175, 1) / P(2, 1) * 10000; });
    case 43:
        return kept(S(304, 175, 2), [&] { return S(304, 175, 12) / S(304, 175, 2); });
    case 44:
        return kept(S(304, 175, 2), [&] { return H304 / 2 / S(304, 175, 2); });
    case 45:
        return kept(H304, [&] { return S(304, 175, 12) / (H304 / 2); });
    case 46:
        return kept(H304, [&] { return S(304, 175, 10) * 100 / (H304 / 2); });
    case 47:
        return kept(P(1, 1), [&] { return S(304, 175, 3) / P(1, 1) * 100; });
    case 48:
        return kept(P(1, 1), [&] { return S(124, 1, 1) / P(1, 1) * 100000; });
    case 52:
        return kept(P(1, 1), [&] { return S(124, 1, 2) / P(1, 1) * 100000; });
    case 56:
        return kept(P(2, 1), [&] { return S(124, 1, 3) / P(2, 1) * 1000; });
    case 49:
        return kept(P(1, 4), [&] { return S(123, 1, 1) / P(1, 4) * 100000; });
    case 53:
        return kept(P(1, 4), [&] { return S(123, 1, 2) / P(1, 4) * 100000; });
    case 57:
        return kept(P(2, 4), [&] { return S(123, 1, 3) / P(2, 4) * 1000; });
    case 50:
        return kept(P(1, 3), [&] { return S(122, 1, 1) / P(1, 3) * 100000; });
    case 54:
        return kept(P(1, 3), [&] { return S(122, 1, 3) / P(1, 3) * 100000; });
    case 58:
        return kept(P(2, 3), [&] { return S(122, 1, 5) / P(2, 3) * 1000; });
    case 51:
        return kept(P(1, 2), [&] { return S(121, 1, 1) / P(1, 2) * 100000; });
    case 55:
        return kept(P(1, 2), [&] { return S(121, 1, 2) / P(1, 2) * 100000; });
    case 59:
        return kept(P(2, 2), [&] { return S(121, 1, 3) / P(2, 2) * 1000; });
    case 41:
        return kept(P(1, 1), [&] { return v41 / P(1, 1); });
    case 42:
        return kept(P(1, 1), [&] { return (v41 + S(303, 355, 2)) / P(1, 1); });
    case 60:
    case 61:
    case 62:
    case 63: {
        const int row = 368 + id - 60;
        return kept(S(303, row, 1), [&] { return S(303, row, 2) * 100 / S(303, row, 1); });
    }
    case 75:
    case 76:
    case 77: {
        const int c = id - 74;
        return kept(S(303, 380, c), [&] { return S(303, 384, c) * 100 / S(303, 380, c); });
    }
    case 64:
        return kept(S(32, 77, 1), [&] { return S(32, 77, 2) * 100 / S(32, 77, 1); });
    case 65:
        return kept(d32, [&] { return S(32, 77, 5) * 100 / d32; });
    case 66:
        return kept(d32, [&] { return S(32, 76, 1) * 100 / d32; });
    case 67:
        return kept(d32, [&] { return S(32, 2, 1) * 100 / d32; });
    case 72:
        return kept(S(32, 34, 1) + S(32, 31, 1),
                    [&] { return S(32, 34, 1) * 100 / (S(32, 34, 1) + S(32, 31, 1)); });
    case 73:
        return kept(S(32, 31, 1), [&] { return S(32, 56, 1) * 1000 / S(32, 31, 1); });
    case 74:
        return kept(S(32, 31, 1), [&] { return S(32, 34, 1) * 1000 / S(32, 31, 1); });
    case 68:
        return kept(B, [&] { return S(32, 13, 1) * 10000 / B; });
    case 69:
        return kept(B, [&] { return S(32, 15, 1) * 10000 / B; });
    case 70:
        return kept(B, [&] { return S(32, 23, 1) * 10000 / B; });
    case 71:
        return kept(B, [&] { return S(13, 1, 1) * 100 / B; });
    case 39:
        return zero(S(302, 1, 1), [&] { return S(302, 1, 5) / S(302, 1, 1) * 100; });
    case 40:
        return zero(S(302, 233, 1), [&] { return S(302, 233, 5) / S(302, 233, 1) * 100; });
    case 37:
        return zero(P(2, 1), [&] { return S(17, 1, 1) / P(2, 1) * 10000; });
    case 38:
        return zero(P(2, 1), [&] { return S(17, 94, 1) / P(2, 1) * 10000; });
    case 95:
        return zero(P(1, 9), [&] { return S(13, 1, 1) / P(1, 9) * 1000; });
    case 78:
        return r1(S(57, 1, 21) + S(57, 2, 21));
    case 79:
        return zero(P(1, 1), [&] { return (S(57, 1, 21) + S(57, 2, 21)) * 1000 / P(1, 1); });
    case 80:
        return zero(P(1, 4), [&] { return (S(57, 1, 12) + S(57, 2, 12)) * 1000 / P(1, 4); });
    case 82:
        return zero(P(1, 2), [&] { return S(121, 84, 1) / P(1, 2) * 1000; });
    case 81:
        return zero(P(1, 3), [&] { return S(122, 84, 1) / P(1, 3) * 1000; });
    case 83:
        return zero(P(1, 1), [&] { return S(40, 7, 1) * 1000 / P(1, 1); });
    case 84:
        return zero(D303, [&] { return S(305, 6, 1) * 100 / D303; });
    case 85:
        return zero(H / 2, [&] { return (S(305, 5, 1) - S(305, 6, 1)) / (H / 2); });
    case 86:
        return zero(D303, [&] { return S(306, 94, 3) * 100 / D303; });
    case 87:
        return zero(H / 2, [&] { return (S(306, 26, 1) - S(306, 94, 3)) / (H / 2); });
    case 88:
        return zero(D303, [&] { return S(306, 49, 1) * 100 / D303; });
    case 89:
        return zero(H / 2, [&] { return (S(306, 48, 1) - S(306, 49, 1)) / (H / 2); });
    case 90:
        return zero(D303, [&] { return S(306, 55, 1) * 100 / D303; });
    case 91:
        return zero(H / 2, [&] { return (S(306, 54, 1) - S(306, 55, 1)) / (H / 2); });
    default:
        return y.base(id); // the rows that only the base file gives
    }
}

} // namespace

class TestPokazNaselSample : public QObject
{
    Q_OBJECT
    QTemporaryDir m_src, m_dir;
    QString m_folder;

private Q_SLOTS:
    // The three years of the sample that the indicators read, built alone.
    void initTestCase()
    {
        const QString sample = QStringLiteral(KELVARO_SOURCE_DIR "/sample");
        for (int year = Year - 2; year <= Year; ++year) {
            const QString y = QString::number(year);
            QDir(m_src.path()).mkpath(y);
            QStringList texts{QStringLiteral("Stroka.dat.tbl")};
            for (int form : Forms)
                texts << QStringLiteral("F%1.dat.tbl").arg(form, 4, 10, QLatin1Char('0'));
            for (const QString& t : texts)
                if (QFile::exists(sample + "/" + y + "/" + t))
                    QVERIFY(QFile::copy(sample + "/" + y + "/" + t, m_src.path() + "/" + y + "/" + t));
        }
        m_folder = m_dir.filePath(QStringLiteral("sample"));
        dict::buildInstallation(m_src.path(), m_folder);
    }

    // The territory over three years, the region and the districts of Y: every value as worked
    // out from the records; zeros only where the sample means them.
    void everyIndicatorOfOneTerritory()
    {
        PokazTableSource files(m_folder);
        PokazRun run(Year, Territory);
        CalcPokazNasel(run, files, {});
        QCOMPARE(int(run.list.size()), 69);
        QVERIFY(run.missingIds.isEmpty());
        // Year index 1, 2, 3 of the territory, then the region and the districts of Y.
        Year3 years[5];
        for (int i = 0; i < 5; ++i) {
            const int k = i < 3 ? i + 1 : 1;
            for (int form : Forms)
                years[i].forms[form] = readAll(m_folder, Year - k + 1, form);
        }
        years[3].whose.kind = Whose::Region;
        years[4].whose.kind = Whose::Districts;
        const char* const columns[] = {"2026", "2025", "2024", "по области", "по р-нам обл."};
        QStringList zeros;
        for (const QS& row : run.list) {
            const double got[] = {row.G3, row.G2, row.G1, row.G5, row.G6};
            for (int i = 0; i < 5; ++i) {
                const double want = expected(row.UNICOD, years[i], i < 3 ? i + 1 : 1);
                if (std::fabs(got[i] - want) > 1e-6)
                    QFAIL(qPrintable(QStringLiteral("indicator %1, %2: %3, expected %4")
                                         .arg(row.UNICOD)
                                         .arg(columns[i])
                                         .arg(got[i])
                                         .arg(want)));
                if (want == 0)
                    zeros << QStringLiteral("%1 %2").arg(row.UNICOD).arg(columns[i]);
            }
        }
        // 2025 has no mean population of the district: the windowless rates over it are 0, the
        // per-form ones keep their base values. Nothing else is 0.
        zeros.sort();
        QCOMPARE(zeros, (QStringList{"37 2025", "38 2025"}));
        QCOMPARE(rowOf(run, 36).G2, years[1].base(36));
    }

    // A year that the installation has no folder for, down to year 0, which has no year before
    // it: the indicators are worked out from nothing, and what is missing is noted, not thrown.
    void yearWithoutItsFolders_data()
    {
        QTest::addColumn<int>("year");
        for (int year : {0, 1, 1990, 9999})
            QTest::newRow(qPrintable(QString::number(year))) << year;
    }
    void yearWithoutItsFolders()
    {
        QFETCH(int, year);
        PokazTableSource files(m_folder);
        PokazRun run(year, Territory);
        try {
            CalcPokazNasel(run, files, {});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY2(run.notes.join(QLatin1Char(' ')).contains(QString::number(year)),
                 qPrintable(run.notes.join(QLatin1Char('\n'))));
        for (const QS& row : run.list)
            QCOMPARE(row.G3, 0.0);
    }

    // The window on the sample as the user meets it; the picture is saved when asked for.
    void windowOnTheSample()
    {
        MessageDouble boxes;
        dict::Settings settings;
        settings.programFolder = m_folder;
        PokazNaselWindow w(settings, {}, QStringLiteral("Сосновский р-н, Заречная область"), Territory, Year);
        QVERIFY(boxes.texts().isEmpty());
        QTableWidget* list = w.list();
        QCOMPARE(list->rowCount(), 69);
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Численность населения (человек)"));
        w.resize(w.sizeHint());
        shoot(w, QStringLiteral("pokaznasel"));
        // Every name shows whole in its column.
        const QFontMetrics fm = list->fontMetrics();
        for (int r = 0; r < list->rowCount(); ++r)
            QVERIFY2(fm.horizontalAdvance(list->item(r, 1)->text()) < list->columnWidth(1),
                     qPrintable(list->item(r, 1)->text()));
    }
};

QTEST_MAIN(TestPokazNaselSample)
#include "tst_pokaznasel_sample.moc"
