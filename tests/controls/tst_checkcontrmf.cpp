// The inter-form controls of both rule sets: the list and its formula texts, the term groups,
// the operations with their constants and the previous year, the five levels and where the
// institution and district levels differ, the messages of a run.

#include "controls/CheckContrMFEval.h"
#include "controls/RulesFixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace controls;
using namespace controls::contrmf;
using platform::Decimal;
using rulesfixture::Forms;
using rulesfixture::RulesFixture;

namespace {

// Every fixture of this file uses the inter-form forms. The working year is 2025 unless years are
// given.
RulesFixture interForm(std::initializer_list<int> years = {2025})
{
    return RulesFixture(years, Forms::InterForm);
}

// The entries of a control at a level: "code:S" (and "!" when it failed), in entry order.
QStringList sums(const std::vector<QS1>& entries)
{
    QStringList list;
    for (const QS1& e : entries)
        list << QStringLiteral("%1:%2%3").arg(e.CODUCH).arg(e.SUM1.toPlain(), e.O.isEmpty() ? "" : "!");
    return list;
}

} // namespace

class TstCheckContrMF : public QObject
{
    Q_OBJECT

    std::vector<QS1> evaluateAt(RulesFixture& f, int id, Choice choice, RuleSet set = RuleSet::New,
                                platform::Diagnostics* diagnostics = nullptr, int year = 2025)
    {
        // Files are taken from the given working year and rule set. The set also decides how the
        // term file is read.
        const MFFiles files = MFFiles::of(f.year(year), set);
        const TermFile termFile = TermFile::read(files.terms, set);
        FormRows rows(files.stroka);
        platform::Diagnostics own;
        // Row descriptions and the table index go into the control, and any warnings go to the
        // caller's Diagnostics when one is passed.
        const Control control = makeControl(*termFile.find(id), controls::TableIndex::read(files.tabl), rows,
                                            diagnostics ? *diagnostics : own);
        return evaluate(control, files, choice, controls::InstallationNames::read(f.dir.path()), set);
    }

    std::vector<QS11> runAll(RulesFixture& f, Choice choice, platform::Diagnostics& d,
                             RuleSet set = RuleSet::New, int year = 2025)
    {
        const MFFiles files = MFFiles::of(f.year(year), set);
        // The list is loaded with the default filter and every entry is marked, so runMarked runs
        // each listed control. It returns the failures.
        ListBuild build = loadList(files, set, {}, d);
        for (QSP& q : build.list)
            q.MARK = true;
        platform::Progress progress;
        return runMarked(build.list, files, choice, set, progress, d);
    }

private Q_SLOTS:
    // Each control's term list starts with a form-0 entry that carries its comparison code. A
    // negative column marks a subtracted term. znak 1 to 4 append "+", "-", "*" or "/" with the
    // operand, 10 marks the previous year, and 11 to 14 combine both. The comparison shown follows
    // code 1 "= 0", 2 "> 0", 3 ">= 0", 4 "< 0", 5 "<= 0", 6 "пр 0".
    void listFormula_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("znak");
        QTest::addColumn<QString>("hislo");
        QTest::addColumn<QString>("text");
        QTest::newRow("two forms, >=") << 3 << 0 << "0"
                                       << "+ф12т1000с1г3-ф30т2100с5г4>= 0";
        QTest::newRow("=") << 1 << 0 << "0"
                           << "+ф12т1000с1г3-ф30т2100с5г4= 0";
        QTest::newRow("проверка на 0") << 6 << 0 << "0"
                                       << "+ф12т1000с1г3-ф30т2100с5г4пр 0";
        QTest::newRow("+") << 2 << 1 << "5"
                           << "+ф12т1000с1г3-ф30т2100с5г4+5> 0";
        QTest::newRow("/") << 4 << 4 << "2.5"
                           << "+ф12т1000с1г3-ф30т2100с5г4/2.5< 0";
        QTest::newRow("previous year") << 5 << 10 << "0"
                                       << "+ф12т1000с1г3-ф30т2100с5г4(2024)<= 0";
        // The year and the operation of 11 to 14 are shown as those of 10 and 1 to 4.
        QTest::newRow("previous year *") << 5 << 13 << "0.5"
                                         << "+ф12т1000с1г3-ф30т2100с5г4(2024)*0.5<= 0";
        QTest::newRow("previous year -") << 5 << 12 << "12"
                                         << "+ф12т1000с1г3-ф30т2100с5г4(2024)-12<= 0";
    }
    void listFormula()
    {
        QFETCH(int, code);
        QFETCH(int, znak);
        QFETCH(QString, hislo);
        QFETCH(QString, text);
        RulesFixture f = interForm();
        // A control entry is needed so the list has something to name; its formula is built from
        // the terms.
        f.control(2025, 1, QStringLiteral("Формы 12 и 30"));
        f.terms(2025, {RulesFixture::term(1, 0, 0, code), RulesFixture::term(1, 12, 1, 3),
                       RulesFixture::term(1, 30, 5, -2, znak, hislo), RulesFixture::term(1, 30, 99, 1)});
        platform::Diagnostics d;
        const ListBuild build = loadList(MFFiles::of(f.year(2025), RuleSet::New), RuleSet::New, {}, d);
        QCOMPARE(build.list.size(), size_t(1));
        QCOMPARE(build.list[0].FORMA, text); // the term of row 99, described nowhere, left out
    }

    void listKeepsModeAndForm_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("form");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("mode 1") << 1 << 0 << QList<int>{1, 3};
        QTest::newRow("mode 0") << 0 << 0 << QList<int>{4, 2};
        QTest::newRow("mode 1, form 12") << 1 << 12 << QList<int>{1};
        QTest::newRow("mode 0, form 30") << 0 << 30 << QList<int>{2};
    }
    void listKeepsModeAndForm()
    {
        QFETCH(int, mode);
        QFETCH(int, form);
        QFETCH(QList<int>, listed);
        RulesFixture f = interForm();
        // Control 4's form is written as " 12 " with spaces, and the last argument of control 5
        // switches it off.
        f.control(2025, 3, QStringLiteral("Формы 30 и 12"), QStringLiteral("30"));
        f.control(2025, 1, QStringLiteral("Формы 12 и 30"), QStringLiteral("12"));
        f.control(2025, 2, QStringLiteral("Форма 30: строки"), QStringLiteral("30"));
        f.control(2025, 4, QStringLiteral("Графы ф.12"), QStringLiteral(" 12 "));
        f.control(2025, 5, QStringLiteral("Формы 12 и 30, выключен"), QStringLiteral("12"), 1);
        // Both term files exist and are empty, so neither rule set fails for a missing file.
        f.terms(2025, {});
        f.oldTerms(2025, {});
        platform::Diagnostics d;
        const ListBuild build =
            loadList(MFFiles::of(f.year(2025), RuleSet::New), RuleSet::New, {mode, form}, d);
        QList<int> got;
        for (const QSP& q : build.list)
            got << q.COD;
        // Mode 1 keeps controls 1 and 3 and mode 0 keeps 4 and 2. The form filter narrows each
        // further, and switched-off control 5 never appears in the new set.
        QCOMPARE(got, listed); // by form, then number
        // read counts every record read from the control list, including those filtered out.
        QCOMPARE(build.read, 5);
        // The old rule set lists them all but the switched-off one.
        QCOMPARE(loadList(MFFiles::of(f.year(2025), RuleSet::Old), RuleSet::Old, {}, d).list.size(),
                 size_t(4));
    }

    void missingRuleFilesAreToldNotListedEmpty_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("listThere");
        QTest::newRow("new, no term file") << int(RuleSet::New) << true;
        QTest::newRow("old, no term file") << int(RuleSet::Old) << true;
        // The first two rows write only the control list. The third writes only the terms, so the
        // control list is the missing file.
        QTest::newRow("no control list") << int(RuleSet::New) << false;
    }
    void missingRuleFilesAreToldNotListedEmpty()
    {
        QFETCH(int, set);
        QFETCH(bool, listThere);
        RulesFixture f = interForm();
        if (listThere)
            f.control(2025, 1, QStringLiteral("Формы 12 и 30"));
        else
            f.terms(2025, {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 1)});
        const auto before = f.dir.snapshot();
        platform::Diagnostics d;
        try {
            loadList(MFFiles::of(f.year(2025), RuleSet(set)), RuleSet(set), {}, d);
            QFAIL("a missing rule file read as an empty one");
        } catch (const platform::FileError& e) {
            QCOMPARE(e.code(), platform::FileErrorCode::FileNotFound);
        }
        // A failed load must not create the files it looked for.
        QCOMPARE(f.dir.snapshot(), before); // and nothing made
    }

    void controlWithColumnsOutsideTheRecordIsLeftOut()
    {
        RulesFixture f = interForm();
        f.control(2025, 1, QStringLiteral("Формы 12 и 30"));
        f.control(2025, 2, QStringLiteral("Формы 12"));
        // Column -31 of control 1 is outside 1 to 30, so control 1 is reported and dropped.
        // Control 2 is still listed.
        f.terms(2025, {RulesFixture::term(1, 12, 1, 3), RulesFixture::term(1, 30, 5, -31),
                       RulesFixture::term(2, 12, 1, 3)});
        platform::Diagnostics d;
        const ListBuild build = loadList(MFFiles::of(f.year(2025), RuleSet::New), RuleSet::New, {}, d);
        QCOMPARE(build.list.size(), size_t(1));
        QCOMPARE(build.list[0].COD, 2);
        QCOMPARE(d.texts(),
                 QStringList{QStringLiteral("ИСПРАВЬТЕ межформенный контроль 1: графа -31 слагаемого формы "
                                            "30 строки 5 должна быть от 1 до 30. Контроль не выполняется.")});
    }

    void formsTwelveAndThirty_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("atLevel2");
        QTest::addColumn<QStringList>("atLevel3");
        // Form 12 row 5 column 3 holds 10 at 101. When form 30 row 7 column 1 also holds 10, 10 -
        // 10 = 0 passes "=". When that cell is empty, 10 - 0 = 10 fails. 102 has no third value,
        // so its sum is 0.
        QTest::newRow("10 and 10") << "10" << QStringList{"101:0", "102:0"} << QStringList{"1:0"};
        QTest::newRow("10 and 0") << "" << QStringList{"101:10!", "102:0"} << QStringList{"1:10!"};
    }
    void formsTwelveAndThirty()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, atLevel2);
        QFETCH(QStringList, atLevel3);
        RulesFixture f = interForm();
        f.terms(2025, {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 3),
                       RulesFixture::term(1, 30, 7, -1)});
        f.report(
            2025, 12,
            {RulesFixture::row(101, 1000, 5, {"", "", "10"}), RulesFixture::row(102, 1000, 5, {"1", "2"})});
        f.report(2025, 30, {RulesFixture::row(101, 2100, 7, {second})});
        QCOMPARE(sums(evaluateAt(f, 1, {Institutions})), atLevel2);
        // District 1 sums 101 and 102 before comparing, which gives the same 0 or 10 as 101 alone.
        QCOMPARE(sums(evaluateAt(f, 1, {OneDistrict, 1, QStringLiteral("Береговой")})), atLevel3);
        const std::vector<QS1> one = evaluateAt(f, 1, {OneInstitution, 0, {}, 101});
        QCOMPARE(one.size(), size_t(1));
        QCOMPARE(one[0].UCH, QStringLiteral("Береговой ЦРБ один"));
        // When the form 30 cell is empty, the institution's S leaves that term out.
        QCOMPARE(one[0].S, second.isEmpty() ? QStringLiteral("+ф12т1000с5г3(10)")
                                            : QStringLiteral("+ф12т1000с5г3(10)-ф30т2100с7г3(10)"));
    }

    // A term of form 12 row 5 column 1 holding `value`, less a term of form 30 row 7 column 1
    // holding 0 with the same operation, or added to a term that holds 4.
    void operations_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("znak");
        QTest::addColumn<QString>("hislo");
        QTest::addColumn<bool>("subtracted");
        QTest::addColumn<QString>("institution");
        QTest::addColumn<QString>("district");
        // Expected institution and district sums. At institution level the operation is applied to
        // the cell before the sign, and an empty cell skips it: 3 subtracted with +5 gives -(3 +
        // 5) = -8. At district level the signed sum is taken first: -3 + 5 = 2.
        QTest::newRow("zero cell, +5") << "" << 1 << "5" << false << "0"
                                       << "5";
        QTest::newRow("zero cell subtracted, +5") << "" << 1 << "5" << true << "0"
                                                  << "5";
        QTest::newRow("3 + 5") << "3" << 1 << "5" << false << "8"
                               << "8";
        QTest::newRow("3 subtracted, + 5") << "3" << 1 << "5" << true << "-8"
                                           << "2";
        QTest::newRow("3 subtracted, - 5") << "3" << 2 << "5" << true << "2"
                                           << "-8";
        QTest::newRow("3 * 0.5") << "3" << 3 << "0.5" << false << "1.5"
                                 << "1.5";
        // 0.05 × 0.5 = 0.025, which rounds half away from zero to 0.03; for -0.025 it gives -0.03.
        QTest::newRow("0.05 * 0.5 rounds half away") << "0.05" << 3 << "0.5" << false << "0.03"
                                                     << "0.03";
        QTest::newRow("-0.05 * 0.5 rounds half away") << "-0.05" << 3 << "0.5" << false << "-0.03"
                                                      << "-0.03";
        QTest::newRow("2 / 3") << "2" << 4 << "3" << false << "0.67"
                               << "0.67";
        QTest::newRow("2 subtracted, / 3") << "2" << 4 << "3" << true << "-0.67"
                                           << "-0.67";
        // 0.01 × 1.45 = 0.0145 rounds straight to 0.01. Rounding first to 0.015 and then to two
        // places would give 0.02.
        QTest::newRow("0.01 * 1.45 rounds once, not through 3 places")
            << "0.01" << 3 << "1.45" << false << "0.01"
            << "0.01";
        QTest::newRow("no operation") << "7.25" << 0 << "0" << true << "-7.25"
                                      << "-7.25";
    }
    void operations()
    {
        QFETCH(QString, value);
        QFETCH(int, znak);
        QFETCH(QString, hislo);
        QFETCH(bool, subtracted);
        QFETCH(QString, institution);
        QFETCH(QString, district);
        RulesFixture f = interForm();
        // Code 6 lists the entry whatever its sum, so every expected sum is visible.
        f.terms(2025, {RulesFixture::term(1, 0, 0, 6),
                       RulesFixture::term(1, 12, 5, subtracted ? -1 : 1, znak, hislo)});
        // The operand term reads column 1. The second value, "1", is never read by this control.
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {value, "1"})});
        QCOMPARE(sums(evaluateAt(f, 1, {Institutions})), QStringList{"101:" + institution});
        QCOMPARE(sums(evaluateAt(f, 1, {OneDistrict, 1})), QStringList{"1:" + district});
    }

    void previousYearWithOperation()
    {
        // Code 13 with operand 0.5: half of last year's value.
        RulesFixture f = interForm({2025, 2024});
        f.terms(2025, {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 1),
                       RulesFixture::term(1, 12, 5, -1, 13, QStringLiteral("0.5"))});
        f.report(2025, 12,
                 {RulesFixture::row(101, 1000, 5, {"10"}), RulesFixture::row(201, 1000, 5, {"10"})});
        f.report(2024, 12,
                 {RulesFixture::row(101, 1000, 5, {"20"}), RulesFixture::row(201, 1000, 5, {"30"})});
        const std::vector<QS1> got = evaluateAt(f, 1, {Institutions});
        // At 101, 10 - 20 × 0.5 = 0 passes "=". At 201, 10 - 30 × 0.5 = -5 fails.
        QCOMPARE(sums(got), (QStringList{"101:0", "201:-5!"}));
        QCOMPARE(got[1].S, QStringLiteral("-ф12т1000с5г1(30)*0.5+ф12т1000с5г1(10)")); // by column, -1 first
        // The region sums first: (10 + 10) - (20 + 30) × 0.5 = -5.
        QCOMPARE(sums(evaluateAt(f, 1, {Region})), QStringList{"0:-5!"});
    }

    void absentPreviousYearAddsNothingAndMakesNoFolder()
    {
        RulesFixture f = interForm();
        f.terms(2025, {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 1),
                       RulesFixture::term(1, 30, 7, -1, 10)});
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"4"})});
        const auto before = f.dir.snapshot();
        // Only 2025 exists, so the previous-year term adds nothing and 4 fails "=".
        QCOMPARE(sums(evaluateAt(f, 1, {Institutions})), QStringList{"101:4!"});
        // Every district is listed: district 1 holds the 4, while 2 and 3 sum to 0 and pass.
        QCOMPARE(sums(evaluateAt(f, 1, {Districts})), (QStringList{"1:4!", "2:0", "3:0"}));
        QCOMPARE(f.dir.snapshot(), before);
    }

    void everyDistrictIsListed()
    {
        // District 3 has no institution: its sum is 0, which fails "> 0".
        RulesFixture f = interForm();
        f.terms(2025, {RulesFixture::term(1, 0, 0, 2), RulesFixture::term(1, 12, 5, 1)});
        f.report(2025, 12,
                 {RulesFixture::row(101, 1000, 5, {"4"}), RulesFixture::row(102, 1000, 5, {"-1"}),
                  RulesFixture::row(201, 1000, 5, {"-2"})});
        const std::vector<QS1> got = evaluateAt(f, 1, {Districts});
        // District 1 gets 4 - 1 = 3 and passes "> 0". District 2 gets -2 and district 3 gets 0,
        // and both fail.
        QCOMPARE(sums(got), (QStringList{"1:3", "2:-2!", "3:0!"}));
        QCOMPARE(got[2].UCH, QStringLiteral("Пустой"));
        // A district with no institution still gets its S, with the term at 0.
        QCOMPARE(got[2].S, QStringLiteral("+ф12т1000с5г1(0)"));
    }

    void regionIsNamedByItsEntry_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("name");
        QTest::newRow("entry 250") << true << "Приречная область";
        QTest::newRow("no entry") << false << "Заречная область";
    }
    void regionIsNamedByItsEntry()
    {
        QFETCH(bool, listed);
        QFETCH(QString, name);
        RulesFixture f = interForm();
        if (listed) {
            dict::region1 r;
            r.CODREG = 250;
            r.NAME = name;
            // The region's name comes from the REGION1 record with code 250 when one is written.
            // Without it the expected name is a different one.
            f.dir.writeRecords<dict::region1>(QStringLiteral("REGION1"), {r});
        }
        f.terms(2025, {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 1)});
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"4"})});
        const std::vector<QS1> got = evaluateAt(f, 1, {Region});
        QCOMPARE(got[0].UCH, name);
    }

    void runMessages()
    {
        RulesFixture f = interForm();
        f.control(2025, 1, QStringLiteral("Формы: деление на 0"));
        f.control(2025, 2, QStringLiteral("Формы: без слагаемых"));
        f.control(2025, 3, QStringLiteral("Формы: 31 слагаемое"));
        // Control 1 divides by the default operand twice, once directly and once through the
        // previous-year "/". Control 2 has only its form-0 entry and no terms. Control 3 gets 31
        // terms.
        std::vector<dict::ContrMF18> terms{RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 1, 4),
                                           RulesFixture::term(1, 12, 5, 2, 14),
                                           RulesFixture::term(2, 0, 0, 1), RulesFixture::term(3, 0, 0, 1)};
        for (int i = 0; i < 31; ++i)
            terms.push_back(RulesFixture::term(3, 12, 5, 1 + i % 30));
        f.terms(2025, terms);
        // Thirty columns of 1, so each of control 3's terms reads 1.
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, QStringList(30, QStringLiteral("1")))});
        platform::Diagnostics d;
        const std::vector<QS11> failures = runAll(f, {Institutions}, d);
        QCOMPARE(d.texts(),
                 (QStringList{QStringLiteral("ДЕЛЕНИЕ НА 0. Контроль 1: слагаемое ф12 строки 5 графы 1 "
                                             "делится на 0. Контроль не выполнен."),
                              QStringLiteral("Контроль 2  не найден"),
                              QStringLiteral("ПЕРЕПОЛНЕНИЕ ГРАФ. Контроль 3")}));
        QCOMPARE(d.items()[0].count, 1); // once, though two terms divide by 0
        // Control 3 runs with its first 30 terms: 30, not 31.
        QCOMPARE(failures.size(), size_t(1));
        QCOMPARE(failures[0].CODCONTR, 3);
        QCOMPARE(failures[0].SUM1, Decimal(30));
        // The failure carries the control's name from the control list.
        QCOMPARE(failures[0].NAMECONTR, QStringLiteral("Формы: 31 слагаемое"));
        QCOMPARE(failures[0].O, QStringLiteral("ОШИБКА"));
    }

    void comparisonCodes_data()
    {
        QTest::addColumn<int>("code");
        // One character per institution, in the order 101, 102, 201. X means the entry failed and
        // - means it passed. 102's empty cell counts as 0.
        QTest::addColumn<QString>("fails"); // of the sums -0.01, 0, 0.01
        QTest::newRow("1") << 1 << "X-X";
        QTest::newRow("2") << 2 << "XX-";
        QTest::newRow("3") << 3 << "X--";
        QTest::newRow("4") << 4 << "-XX";
        QTest::newRow("5") << 5 << "--X";
        QTest::newRow("6 never fails") << 6 << "---";
        QTest::newRow("7 never fails") << 7 << "---";
        QTest::newRow("0 never fails") << 0 << "---";
    }
    void comparisonCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, fails);
        RulesFixture f = interForm();
        f.terms(2025, {RulesFixture::term(1, 0, 0, code), RulesFixture::term(1, 12, 5, 1)});
        f.report(2025, 12,
                 {RulesFixture::row(101, 1000, 5, {"-0.01", "1"}), RulesFixture::row(102, 1000, 5, {"", "1"}),
                  RulesFixture::row(201, 1000, 5, {"0.01"})});
        QString got;
        for (const QS1& e : evaluateAt(f, 1, {Institutions}))
            got += e.O.isEmpty() ? QLatin1Char('-') : QLatin1Char('X');
        QCOMPARE(got, fails);
    }

    // A district of one institution: both levels agree where the operation does not tell them
    // apart (none, "*", "/"), whatever the values.
    void oneInstitutionDistrictAgreesAtBothLevels()
    {
        // A fixed seed makes the 25 rounds the same on every run.
        QRandomGenerator random(20250612);
        RulesFixture f = interForm({2025, 2024});
        for (int round = 0; round < 25; ++round) {
            // The term file and the reports are removed each round, so each round reads only what
            // it writes.
            for (const QString& file : {f.year(2025).PATHCONTRMF18, f.year(2025).otchetPath(12),
                                        f.year(2025).otchetPath(30), f.year(2024).otchetPath(12)})
                QFile::remove(file);
            // The comparison code is drawn from 1 to 5.
            std::vector<dict::ContrMF18> terms{RulesFixture::term(1, 0, 0, 1 + int(random.bounded(5))),
                                               RulesFixture::term(1, 12, 5, 1)};
            QStringList values;
            // Each of the eight values is empty with chance 1 in 4. Otherwise it is a raw Decimal
            // from -10000000 upward in steps of 10.
            for (int c = 0; c < 8; ++c)
                values << (random.bounded(4) == 0
                               ? QString()
                               : Decimal::fromRaw(qint64(random.bounded(2000000)) * 10 - 10000000).toPlain());
            for (int t = 0; t < 5; ++t) {
                // Only no operation, "*" and "/" are drawn, each with or without the previous-year
                // flag of 10. The operand's raw value is at least 1, so no division by 0 occurs.
                const int ops[] = {0, 3, 4};
                const int op = ops[random.bounded(3)] + (random.bounded(2) ? 10 : 0);
                const QString k = Decimal::fromRaw(qint64(random.bounded(1, 20000))).toPlain();
                const int column = 1 + int(random.bounded(8));
                terms.push_back(RulesFixture::term(1, random.bounded(2) ? 12 : 30, random.bounded(2) ? 5 : 1,
                                                   random.bounded(2) ? column : -column, op, k));
            }
            f.terms(2025, terms);
            // Only institution 201 reports, and it is the only institution of district 2. Rows 5
            // and 1 of form 12 both hold the values.
            f.report(2025, 12,
                     {RulesFixture::row(201, 1000, 5, values), RulesFixture::row(201, 1000, 1, values)});
            f.report(2025, 30, {RulesFixture::row(201, 2100, 5, values)});
            // Last year's values are the same list rotated by two positions, so the previous-year
            // terms read different cells.
            f.report(2024, 12, {RulesFixture::row(201, 1000, 5, values.mid(2) + values.mid(0, 2))});
            const std::vector<QS1> byUch = evaluateAt(f, 1, {Institutions});
            // District 2 contains only institution 201, so both levels must give the same sum and
            // the same verdict.
            const std::vector<QS1> byReg = evaluateAt(f, 1, {OneDistrict, 2});
            QCOMPARE(byUch.size(), size_t(1));
            QCOMPARE(byReg.size(), size_t(1));
            QCOMPARE(byReg[0].SUM1, byUch[0].SUM1);
            QCOMPARE(byReg[0].O, byUch[0].O);
        }
    }

    void oldRuleSet()
    {
        // Working year 2016: Ф.12 = ф.30, an institution with 10 and 10 passes, one with 10 and 7
        // fails with the deviation 3; the terms' operations are not read.
        RulesFixture f({2016}, Forms::InterForm);
        f.control(2016, 1, QStringLiteral("Ф.12 = ф.30"));
        // The second term carries "+5", which the old rule set ignores. That is why the deviation
        // stays 10 - 7 = 3.
        f.oldTerms(2016,
                   {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 3, 1, QStringLiteral("5")),
                    RulesFixture::term(1, 30, 7, -1)});
        f.report(2016, 12,
                 {RulesFixture::row(101, 1000, 5, {"", "", "10"}),
                  RulesFixture::row(201, 1000, 5, {"", "", "10"})});
        f.report(2016, 30, {RulesFixture::row(101, 2100, 7, {"10"}), RulesFixture::row(201, 2100, 7, {"7"})});
        platform::Diagnostics d;
        // Only 201 fails, because 101 has 10 - 10 = 0.
        const std::vector<QS11> failures = runAll(f, {Institutions}, d, RuleSet::Old, 2016);
        QCOMPARE(failures.size(), size_t(1));
        QCOMPARE(failures[0].CODUCH, 201);
        QCOMPARE(failures[0].SUM1, Decimal(3));
        QCOMPARE(failures[0].S, QStringLiteral("+ф12т1000с5г3(10)-ф30т2100с7г3(7)"));
        // NAMECONTR1 holds the formula text without values.
        QCOMPARE(failures[0].NAMECONTR1, QStringLiteral("+ф12т1000с5г3-ф30т2100с7г3= 0"));
        // District 1 holds only 101 and gets 0. District 2 holds 201 and gets 3, and district 3
        // has no institution and gets 0.
        QCOMPARE(sums(evaluateAt(f, 1, {Districts}, RuleSet::Old, nullptr, 2016)),
                 (QStringList{"1:0", "2:3!", "3:0"}));
        // The old set reports nothing during a run that has no faulty controls.
        QVERIFY(d.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCheckContrMF)
#include "tst_checkcontrmf.moc"
