// The designer on the sample installation: its two saved slices load with their names, and a
// slice's table sums exactly what the sample's reports hold.

#include "support/SampleInstallation.h"

#include "data/Reports.h"
#include "data/YearFiles.h"
#include "platform/Table.h"
#include "svod/DesignCells.h"
#include "svod/DesignCompute.h"
#include "svod/DesignSlices.h"

#include <QTemporaryDir>
#include <QTest>

using namespace svod;
using platform::Decimal;

class TestDesignSample : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_folder;

    // The sum of one cell over every report of the year's file.
    Decimal fileSum(const QW& cell) const
    {
        platform::Table<dict::otchet> t(SetYearFileNames(m_folder, cell.YEAR, cell.FORMA).PATHOTCHET);
        platform::Opened open(t, platform::Access::Read);
        Decimal sum;
        t.set();
        dict::otchet OTC;
        while (t.next(OTC))
            if (OTC.UNICODSTR == cell.UNICODSTR)
                sum += OTC.DATA[cell.GR - 1];
        return sum;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = m_dir.path() + "/inst";
        copySampleInstallation(m_folder);
    }

    void slicesLoadWithNames()
    {
        const auto headers = readRasresN(m_folder);
        QCOMPARE(int(headers.size()), 2);
        QCOMPARE(headers[1].NAME, QStringLiteral("Ф30 врачи и койки 2026"));
        DesignForms forms(m_folder);
        DesignModel m(forms, 2026, 30, QString());
        m.loadTables();
        m.loadSlice(readRasres(m_folder, 2), 2);
        QCOMPARE(int(m.cells().size()), 4);
        for (const QW& c : m.cells()) {
            QVERIFY(!c.NAMESTR.isEmpty());
            QVERIFY(!c.NAMEGR.isEmpty());
            QVERIFY(!c.NAMEGR.startsWith(QStringLiteral("???")));
        }
        QCOMPARE(m.cells()[0].NAMESTR, QStringLiteral("Врачи – всего"));
        QVERIFY(m.marked(1, 1)); // the grid of table 1100 shows the slice's cells of 2026
    }

    void sliceSumsWhatTheReportsHold()
    {
        DesignForms forms(m_folder);
        DesignModel m(forms, 2026, 12, QString());
        m.loadTables();
        m.loadSlice(readRasres(m_folder, 1), 1);
        DesignCells cells = m.cells();
        platform::Diagnostics diagnostics;
        const SwodDirectory d = readSwodDirectory(m_folder);
        const auto source = designFileSource(m_folder, diagnostics);
        const DesignComputed r =
            ComputeDesignReport(cells, Breakdown::Districts, SubTotals::None, {}, d, *source, diagnostics);
        QVERIFY(diagnostics.isEmpty());
        QCOMPARE(int(r.totals.size()), 6);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            QCOMPARE(r.totals[c], fileSum(cells[c]));
            QVERIFY(!r.totals[c].isZero());
        }
        // Every district of the region is listed, the total last.
        QCOMPARE(int(r.rows.size()), int(d.districts.size()) + 1);
    }
};

QTEST_GUILESS_MAIN(TestDesignSample)
#include "tst_designsample.moc"
