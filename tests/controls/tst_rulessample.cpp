// The inter-table row and inter-form rules of the sample installation find the reports that
// break them, and only those.

#include "controls/CheckContr2t.h"
#include "controls/CheckContrMFEval.h"
#include "data/YearFiles.h"
#include "support/SampleInstallation.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;

class TstRulesSample : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

    QStringList contr2tRun(int year, int level)
    {
        const contr2t::Contr2tFiles files = contr2t::Contr2tFiles::of(SetYearFileNames(m_program, year));
        platform::Diagnostics d;
        contr2t::Contr2tList list = contr2t::loadContr2tList(files, d);
        for (contr2t::QSP& q : list.entries)
            q.MARK = true;
        platform::Progress progress;
        QStringList got;
        for (const contr2t::QS11& r : contr2t::runMarked(list, files, {level, 0, 0}, progress, d).results)
            got << QStringLiteral("%1 %2 %3 %4").arg(r.CODCONTR).arg(r.CODUCH).arg(r.SUM2.toPlain(), r.S);
        got << d.texts();
        return got;
    }

    QStringList mfRun(int year, int level, contrmf::RuleSet set, std::optional<int> mode)
    {
        const contrmf::MFFiles files = contrmf::MFFiles::of(SetYearFileNames(m_program, year), set);
        platform::Diagnostics d;
        contrmf::ListBuild build = contrmf::loadList(files, set, {mode, 0}, d);
        for (contrmf::QSP& q : build.list)
            q.MARK = true;
        contrmf::Choice choice;
        choice.level = level;
        platform::Progress progress;
        QStringList got;
        for (const contrmf::QS11& r : contrmf::runMarked(build.list, files, choice, set, progress, d))
            got << QStringLiteral("%1 %2 %3 %4").arg(r.CODCONTR).arg(r.CODUCH).arg(r.SUM1.toPlain(), r.S);
        got << d.texts();
        return got;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = QDir(m_dir.path()).filePath(QStringLiteral("sample"));
        copySampleInstallation(m_program);
    }

    void rulesBefore2017()
    {
        using contrmf::RuleSet;
        // 2016: the network beds of district 2 were planted 3 above its form 30 reports. The
        // old rule set lists every control, also the one whose terms only the new set holds.
        const QString notFound = QStringLiteral("Контроль 3  не найден");
        QCOMPARE(mfRun(2016, 4, RuleSet::Old, {}),
                 (QStringList{"1 2 3 -ф30т3100с1г3(184)+ф47т2000с1г3(187)", notFound}));
        QCOMPARE(mfRun(2016, 5, RuleSet::Old, {}),
                 (QStringList{"1 0 3 -ф30т3100с1г3(3620)+ф47т2000с1г3(3623)", notFound}));
        QCOMPARE(mfRun(2016, 4, RuleSet::New, 1), QStringList{"1 2 3 -ф30т3100с1г3(184)+ф47т2000с1г3(187)"});
        QCOMPARE(mfRun(2015, 4, RuleSet::Old, {}), QStringList{notFound});
        // Control 3 of 2015 reads 2014, which has no folder: its terms add nothing, no folder is made.
        for (int level : {2, 4, 5})
            QCOMPARE(mfRun(2015, level, RuleSet::New, 1).filter(QRegularExpression(QStringLiteral("^3 "))),
                     QStringList{});
        QCOMPARE(mfRun(2015, 4, RuleSet::New, 1), QStringList{});
        QVERIFY(!QDir(m_program).exists(QStringLiteral("2014")));
    }

    void interTableRowRules()
    {
        // 2025: district 1 holds the report of 102 whose therapeutic beds (30/3100 row 6) were
        // raised by 2 after form 47 of its district had been summed.
        QCOMPARE(contr2tRun(2025, 4), QStringList{"10 1 -2 +ф47т2000г3(58)-ф30т3100г3(60)=0"});
        const QRegularExpression rowsAgainstPersons(QStringLiteral("^[1-4] "));
        QCOMPARE(contr2tRun(2025, 2).filter(rowsAgainstPersons), QStringList{});
        // 2026: 601 has more persons in table 1001 than cases in row 1.0.
        const QStringList institutions = contr2tRun(2026, 2);
        QCOMPARE(institutions.filter(rowsAgainstPersons),
                 QStringList{"1 601 -15 +ф12т1000г4(6842)-ф12т1001г1(6857)>=0"});
        // The network of 2026 against 2025: the districts where it shrank.
        QStringList shrank = contr2tRun(2026, 4).filter(QRegularExpression(QStringLiteral("^20 \\d+ -")));
        QCOMPARE(shrank.size(), 3);
    }

    void interFormRules()
    {
        // The therapeutic beds of district 1, as above; the totals agree.
        QCOMPARE(mfRun(2025, 4, contrmf::RuleSet::New, 1),
                 QStringList{"9 1 -2 -ф30т3100с6г3(60)+ф47т2000с6г3(58)"});
        QCOMPARE(mfRun(2025, 5, contrmf::RuleSet::New, 1),
                 QStringList{"9 0 -2 -ф30т3100с6г3(595)+ф47т2000с6г3(593)"});
        // 2026: one organisation more in district 10 than in 2025.
        QCOMPARE(mfRun(2026, 4, contrmf::RuleSet::New, 1),
                 QStringList{"5 10 1 -ф47т1000с1г3(2)+ф47т1000с1г3(3)"});
        // The controls inside one form hold everywhere.
        for (int year : {2025, 2026})
            QCOMPARE(mfRun(year, 2, contrmf::RuleSet::New, 0), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TstRulesSample)
#include "tst_rulessample.moc"
