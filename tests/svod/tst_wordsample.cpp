// The word-processor output on the sample installation: the field file of form 12 over every
// report of 2025 with its column map and federal codes, the copy of its document read by
// LibreOffice Writer, and the sample's blank forms in the order of their list.

#include "SwodFixture.h"
#include "data/YearFiles.h"
#include "platform/TxtFile.h"
#include "support/MessageDouble.h"
#include "svod/SwodSums.h"
#include "svod/WordBlanki.h"
#include "svod/WordExport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace svod;

class TestWordSample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldFileOfForm12();
    void blankForms();
};

void TestWordSample::fieldFileOfForm12()
{
    const QString dir = swodfixture::sampleInstallation();
    dict::Settings s;
    s.programFolder = dir;
    s.GLOBTEMP = QStringLiteral("\\TEMP1\\");
    s.NAMEOBL = QStringLiteral("Заречная область");
    s.GLOBYEAR = 2026;
    const SwodSums sums = SumSwodOtchet(SetYearFileNames(dir, 2025, 12).PATHOTCHET, {}).sums;
    QVERIFY(sums.size() > 100);
    QStringList started;
    const StartProgram start = [&](const QString&, const QStringList& arguments) {
        started << arguments;
        return QString();
    };
    MessageDouble boxes;
    boxes.setStrict(true);
    QVERIFY(ExportWord(s, 2025, 12, sums, QStringLiteral("Заречная область"), start));
    const QString temp = resolveTempFolder(dir, s.GLOBTEMP);
    const QStringList lines = platform::readLines(temp + "/test.txt");
    QCOMPARE(lines.mid(0, 3), QStringList({"z_adr              -г. Заречный, ул. Советская, д. 12",
                                           "z_LPU             -Министерство здравоохранения Заречной области",
                                           "z0001_000_00        2025"}));
    const QSUM* first = findSum(sums, 1); // row 1.0 of table 1000
    QVERIFY(first);
    QVERIFY(lines.contains("z1000_001_04" + first->DATA[0].toPlain().rightJustified(12)));
    // Table 2000 goes through the column map: its second data column is field column 6, and
    // no field of column 5 is written.
    const QSUM* teens = findSum(sums, 45);
    QVERIFY(teens && teens->CODTAB == platform::Decimal(2000) && !teens->DATA[1].isZero());
    QVERIFY(lines.contains("z2000_001_06" + teens->DATA[1].toPlain().rightJustified(12)));
    QVERIFY(std::none_of(lines.begin(), lines.end(),
                         [](const QString& l) { return l.startsWith("z2000_001_05"); }));
    // The tables of persons are written by column: federal rows 1 to 3.
    QVERIFY(lines.filter(QRegularExpression("^z1001_00[123]_03 ")).size() == 3);
    QVERIFY(std::is_sorted(lines.begin() + 3, lines.end()));
    QCOMPARE(started, QStringList{temp + "/12.doc"});

    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        QSKIP("soffice is not installed");
    QTemporaryDir out;
    QProcess p;
    p.start(soffice, {"-env:UserInstallation=file://" + out.path() + "/profile", "--headless", "--convert-to",
                      "txt:Text (encoded):UTF8", "--outdir", out.path(), started.first()});
    QVERIFY(p.waitForFinished(240000));
    QFile text(out.path() + "/12.txt");
    QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAllStandardError())));
    const QString read = QString::fromUtf8(text.readAll());
    QVERIFY2(read.contains("Форма N 12") && read.contains("Таблица 1000. Дети (0-14 лет включительно)"),
             qPrintable(read.left(400)));
}

void TestWordSample::blankForms()
{
    const QString dir = swodfixture::sampleInstallation();
    for (int year : {2025, 2026}) {
        QStringList got;
        for (const BlankDocument& d : readBlankDocuments(docFolder(dir, year)))
            got << d.PATH + "|" + d.NAME.left(13);
        QCOMPARE(got, QStringList({"47.doc|Форма N 47 Св", "12.doc|Форма N 12 Св", "30.doc|Форма N 30 Св",
                                   "121.doc|"}));
    }
}

QTEST_GUILESS_MAIN(TestWordSample)
#include "tst_wordsample.moc"
