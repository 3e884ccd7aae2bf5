// The installation builder: source texts become table files, Windows-1251 texts and copies;
// any bad value stops the build with file, line and field, and leaves the target as it was.
#include "data/Auxiliary.h"
#include "data/InstallBuilder.h"
#include "data/Installation.h"
#include "data/Password.h"
#include "data/Reports.h"
#include "data/Rules.h"
#include "platform/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using platform::Decimal;

namespace {

// A comment line, a table line naming the layout, a header of field names, then rows split on "|";
// the blank line is skipped and " г. Заречный " is trimmed, as buildsFixture checks.
const QByteArray Districts = "# districts and cities\n"
                             "table region1\n"
                             "CODREG|NAME\n"
                             "1|Береговой район\n"
                             "\n"
                             "101| г. Заречный \n";

// Uses CRLF line ends. Empty fields give zero Decimals, and DATA30 fills element 29 of DATA;
// 9999999999999.99 is the largest DECIMAL(15,2) value, which the bad-value row with 10^13 goes
// past.
const QByteArray Reports = "table otchet\r\n"
                           "CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA30\r\n"
                           "1|1001|1000|1|12.5|3|9999999999999.99\r\n"
                           "1|1001|1000|2|||-7.05\r\n";

// Opens the table file at path, reads every record from the start with set and next, closes it,
// and returns the records in read order.
template <class R> std::vector<R> readAll(const QString& path)
{
    platform::Table<R> t(path);
    t.open();
    std::vector<R> all;
    R r;
    t.set();
    while (t.next(r))
        all.push_back(r);
    t.close();
    return all;
}

} // namespace

class TestInstallBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void buildsFixture();
    void rebuildReplacesTarget();
    void badValueStopsBuild_data();
    void badValueStopsBuild();
    void toolPrintsAndFails();

private:
    void write(const QString& rel, const QByteArray& bytes);
    void writeFixture();
    // src and out are siblings in the temporary folder; rebuildReplacesTarget and
    // badValueStopsBuild require that nothing else ever appears beside them.
    QString src(const QString& rel = {}) const { return QDir(m_dir->path() + "/src").filePath(rel); }
    QString out(const QString& rel = {}) const { return QDir(m_dir->path() + "/out").filePath(rel); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestInstallBuilder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(src()));
}

// Parent folders are made first, so rel may include year or other subfolders; the file is closed
// when f leaves scope.
void TestInstallBuilder::write(const QString& rel, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(src(rel)).path()));
    QFile f(src(rel));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// .tbl sources become table files, ".utf8" and ".oem" texts are recoded, other files are copied
// byte for byte, and the empty 2024 folder must also appear in the output.
void TestInstallBuilder::writeFixture()
{
    write("REGION1.tbl", Districts);
    write("2025/F0012.dat.tbl", Reports);
    write("TOVRUSER.tbl", "table TovrUser\nID|FIO|PAROL\n1|Иванова Мария Петровна|12345\n2|Гость|\n");
    // "5; -6 ;7" checks that array values split on semicolons and are trimmed; unlisted elements
    // stay zero.
    write("2025/ContrGr.dat.tbl", "table ContrGr\nUNICOD|CODFORM|CODTABL|S|SNAK|S1|PRIM\n"
                                  "1|12|1000|4|3|5; -6 ;7|итог\n2|12|1000|5|1||\n");
    // Lower-case field names are accepted, and a trailing number is a 1-based element index:
    // s1_form1 goes to S1_FORM[0], S1_TABL2 to S1_TABL[1], SM30 to SM[29].
    write("2025/Contr2t.tps.tbl",
          "table contr2t\nunicod|s1_form1|S1_TABL2|SM30|Text\n1|-12|2000|123456|текст\n");
    write("POKAS.tbl", "table Pokas\nUNICOD|HISLO\n1|0.001\n2|-2.5\n");
    write("2025/Sapki.tps.tbl", "table Sapki\nUNICODT|SS\n3|@s20 @n_4 Ёё\n");
    write("help.TXT.utf8", "Справка\nвторая строка\r\nпоследняя");
    write("MdsMdv/15.MDS.oem", "9001  2 1.1  Строка\n");
    // The bytes include a zero, a CRLF and 0xFF, so any recoding or change of line ends would show
    // in the copy.
    write("XLS/f12.xlsx", QByteArray("PK\x03\x04\0\r\n\xff\n", 10));
    QVERIFY(QDir().mkpath(src("2024")));
}

void TestInstallBuilder::buildsFixture()
{
    writeFixture();
    // One entry per built table: its path relative to out and its record count. A source with its
    // own extension keeps it once ".tbl" is dropped; a bare name such as REGION1 gets DAT or TPS.
    const std::vector<dict::BuiltTable> built = dict::buildInstallation(src(), out());
    QStringList listed;
    for (const dict::BuiltTable& t : built)
        listed << QStringLiteral("%1 %2").arg(t.path).arg(t.records);
    QCOMPARE(listed, QStringList({"2025/Contr2t.tps 1", "2025/ContrGr.dat 2", "2025/F0012.dat 2",
                                  "2025/Sapki.tps 1", "POKAS.DAT 2", "REGION1.DAT 2", "TOVRUSER.TPS 2"}));

    const auto REG = readAll<dict::region1>(out("REGION1.DAT"));
    QCOMPARE(REG.size(), 2u);
    QCOMPARE(REG[1].CODREG, Decimal(101));
    QCOMPARE(REG[1].NAME, QStringLiteral("г. Заречный"));

    const auto OTC = readAll<dict::otchet>(out("2025/F0012.dat"));
    QCOMPARE(OTC[0].DATA[0], Decimal::parse("12.5"));
    QCOMPARE(OTC[0].DATA[1], Decimal(3));
    QCOMPARE(OTC[0].DATA[29], Decimal::parse("9999999999999.99"));
    // An empty field reads back as a default Decimal.
    QCOMPARE(OTC[1].DATA[0], Decimal());
    QCOMPARE(OTC[1].DATA[29], Decimal::parse("-7.05"));

    const auto CON = readAll<dict::ContrGr>(out("2025/ContrGr.dat"));
    // Three values were given, so the fourth element keeps 0.
    QCOMPARE(std::vector<int>(CON[0].S1, CON[0].S1 + 4), std::vector<int>({5, -6, 7, 0}));
    QCOMPARE(CON[0].PRIM, QStringLiteral("итог"));
    const auto CON1 = readAll<dict::Contr2t>(out("2025/Contr2t.tps"));
    QCOMPARE(CON1[0].S1_FORM[0], -12);
    QCOMPARE(CON1[0].S1_TABL[1], Decimal(2000));
    QCOMPARE(CON1[0].SM[29], 123456);
    const auto POK = readAll<dict::Pokas>(out("POKAS"));
    QCOMPARE(POK[0].HISLO, 0.001);
    QCOMPARE(readAll<dict::Sapki>(out("2025/Sapki.tps"))[0].SS, QStringLiteral("@s20 @n_4 Ёё"));

    const auto TVR = readAll<dict::TovrUser>(out("TOVRUSER"));
    QCOMPARE(TVR[0].FIO, QStringLiteral("Иванова Мария Петровна"));
    QVERIFY(dict::checkPassword(TVR[0], "12345"));
    QVERIFY(!dict::checkPassword(TVR[0], "54321"));
    QVERIFY(dict::checkPassword(TVR[1], "")); // an empty password is a password too
    QFile tovr(out("TOVRUSER.TPS"));
    QVERIFY(tovr.open(QIODevice::ReadOnly));
    // The built file must not contain the password digits as they were written.
    QVERIFY(!tovr.readAll().contains("12345"));

    QFile help(out("help.TXT"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    // The UTF-8 help text is written in Windows-1251; both its LF and CRLF line ends become CRLF,
    // and the last line gets none added.
    QCOMPARE(help.readAll(), QByteArray("\xD1\xEF\xF0\xE0\xE2\xEA\xE0\r\n"
                                        "\xE2\xF2\xEE\xF0\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0\r\n"
                                        "\xEF\xEE\xF1\xEB\xE5\xE4\xED\xFF\xFF"));
    QFile oem(out("MdsMdv/15.MDS"));
    QVERIFY(oem.open(QIODevice::ReadOnly));
    // The ".oem" text is recoded for its own code page and its LF becomes CRLF.
    QCOMPARE(oem.readAll(), QByteArray("9001  2 1.1  \x91\xE2\xE0\xAE\xAA\xA0\r\n"));
    QFile xls(out("XLS/f12.xlsx"));
    QVERIFY(xls.open(QIODevice::ReadOnly));
    QCOMPARE(xls.readAll(), QByteArray("PK\x03\x04\0\r\n\xff\n", 10));
    QVERIFY(QFileInfo(out("2024")).isDir());
    // The output keeps only the name without ".utf8".
    QVERIFY(!QFileInfo::exists(out("help.TXT.utf8")));
}

void TestInstallBuilder::rebuildReplacesTarget()
{
    writeFixture();
    // The second build replaces out wholly: a table whose source is gone vanishes, REGION1 holds
    // only its new row, and no temporary or backup entry remains beside out and src.
    dict::buildInstallation(src(), out());
    QVERIFY(QFile::remove(src("POKAS.tbl")));
    write("REGION1.tbl", "table region1\nCODREG|NAME\n7|Новый район\n");
    dict::buildInstallation(src(), out());
    QVERIFY(!QFileInfo::exists(out("POKAS.DAT")));
    const auto REG = readAll<dict::region1>(out("REGION1.DAT"));
    QCOMPARE(REG.size(), 1u);
    QCOMPARE(REG[0].NAME, QStringLiteral("Новый район"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"out", "src"}));
}

void TestInstallBuilder::badValueStopsBuild_data()
{
    // Each row gives the source file, its text, the 1-based line the error must name and the
    // field; an empty field means the error concerns the line as a whole.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("field");

    const QByteArray head = "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2\n";
    // CODREG is a BYTE: 300 and -1 both lie outside it.
    QTest::newRow("BYTE 300") << "F0012.dat.tbl" << head + "300|1001|1000|1|1|2\n" << 3 << "CODREG";
    QTest::newRow("BYTE negative") << "F0012.dat.tbl" << head + "-1|1001|1000|1|1|2\n" << 3 << "CODREG";
    QTest::newRow("not a number, after a comment") << "F0012.dat.tbl"
                                                   << "# c\n" + head + "1|1001|1000|1|1|2\n1|10x1|1000|2||\n"
                                                   << 5 << "CODUCH";
    QTest::newRow("decimal comma") << "F0012.dat.tbl" << head + "1|1001|1000|1|12,5|\n" << 3 << "DATA1";
    QTest::newRow("three places in DECIMAL(15,2)") << "F0012.dat.tbl" << head + "1|1001|1000|1||1.255\n"
                                                   << 3 << "DATA2";
    // DECIMAL(5,0) holds at most 99999, so 100000 fails; likewise 40000 exceeds SHORT and
    // 2147483648 exceeds LONG.
    QTest::newRow("DECIMAL(5,0) 100000") << "F0012.dat.tbl" << head + "1|1001|100000|1||\n" << 3 << "CODTAB";
    QTest::newRow("DECIMAL(15,2) 10^13") << "F0012.dat.tbl" << head + "1|1001|1000|1|10000000000000|\n"
                                         << 3 << "DATA1";
    QTest::newRow("SHORT 40000") << "F0012.dat.tbl" << head + "1|1001|1000|40000||\n" << 3 << "UNICODSTR";
    QTest::newRow("LONG 2^31") << "F0012.dat.tbl" << head + "1|2147483648|1000|1||\n" << 3 << "CODUCH";
    QTest::newRow("too many values") << "F0012.dat.tbl" << head + "1|1001|1000|1|1|2|3\n" << 3 << "";
    QTest::newRow("too few values") << "F0012.dat.tbl" << head + "1|1001|1000|1\n" << 3 << "";
    QTest::newRow("same row twice") << "F0012.dat.tbl" << head + "1|1001|1000|1||\n1|1001|1000|1||\n"
                                    << 4 << "";
    QTest::newRow("element past the array")
        << "F0012.dat.tbl" << QByteArray("table otchet\nCODUCH|DATA31\n") << 2 << "DATA31";
    QTest::newRow("element and whole array")
        << "F0012.dat.tbl" << QByteArray("table otchet\nDATA2|DATA\n") << 2 << "DATA";
    QTest::newRow("unknown field") << "BOLN.tbl" << QByteArray("table boln\nUNICOD|NAZVANIE\n1|x\n") << 2
                                   << "NAZVANIE";
    QTest::newRow("element of a scalar")
        << "BOLN.tbl" << QByteArray("table boln\nUNICOD1\n1\n") << 2 << "UNICOD1";
    // 31 copies of one Cyrillic letter are too long for NAME.
    QTest::newRow("text too long") << "REGION1.tbl"
                                   << QByteArray("table region1\nCODREG|NAME\n1|") +
                                          QString(31, QChar(0x0416)).toUtf8() + "\n"
                                   << 3 << "NAME";
    // 25 values, past the length of S1.
    QTest::newRow("whole array too long")
        << "ContrGr.dat.tbl"
        << QByteArray("table ContrGr\nUNICOD|S1\n1|") + QByteArray("1;").repeated(24) + "1\n"
        << 3 << "S1";
    // Elements count from 1: "x" is the second value.
    QTest::newRow("bad array element")
        << "ContrGr.dat.tbl" << QByteArray("table ContrGr\nUNICOD|S1\n1|5;x;7\n") << 3 << "S1 (element 2)";
    // REAL takes plain decimal notation such as 0.001; exponent form fails.
    QTest::newRow("REAL not a number")
        << "POKAS.tbl" << QByteArray("table Pokas\nUNICOD|HISLO\n1|1e5\n") << 3 << "HISLO";
    // Six characters exceed PAROL, while the five of "12345" fit.
    QTest::newRow("password too long")
        << "TOVRUSER.tbl" << QByteArray("table TovrUser\nID|PAROL\n1|123456\n") << 3 << "PAROL";
    QTest::newRow("unknown table") << "X.tbl" << QByteArray("# x\ntable nosuch\n") << 2 << "";
    QTest::newRow("line file is no table") << "X.tbl" << QByteArray("table TxtFile\nLINE\n") << 1 << "";
    QTest::newRow("no table line") << "X.tbl" << QByteArray("otchet\n") << 1 << "";
    QTest::newRow("not UTF-8") << "REGION1.tbl" << QByteArray("table region1\nCODREG|NAME\n1|\xff\xfe\n") << 3
                               << "";
    QTest::newRow("text with no place in Windows-1251")
        << "help.TXT.utf8" << QByteArray("ok\nгалочка ✓\n") << 2 << "";
    QTest::newRow("text with no place in CP866") << "15.MDV.oem" << QByteArray("ok\nцена €\n") << 2 << "";
    QTest::newRow("indicator id past the terms' SHORT")
        << "TablP.dat.tbl" << QByteArray("table tabl\nUNICODT|CODFORM|CODTABL\n32767|12|1\n40000|12|2\n") << 4
        << "UNICODT";
}

void TestInstallBuilder::badValueStopsBuild()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, field);
    // A good table is built first, so that there is something the failure must throw away.
    write("AAA.tbl", Districts);
    write("sub/" + file, text);
    // old.txt marks the earlier out; after the failure it must be the only entry, so nothing of
    // the partial build, AAA's table included, reached out.
    QVERIFY(QDir().mkpath(out()));
    QFile marker(out("old.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    try {
        dict::buildInstallation(src(), out());
        QFAIL("the build went through");
    } catch (const dict::InstallError& e) {
        QCOMPARE(e.file(), src("sub/" + file));
        QCOMPARE(e.line(), line);
        QCOMPARE(e.field(), field);
        QVERIFY2(e.message().startsWith(src("sub/" + file) + ", line " + QString::number(line)),
                 qPrintable(e.message()));
        if (!field.isEmpty())
            QVERIFY2(e.message().contains("field " + field + ": "), qPrintable(e.message()));
    }
    QCOMPARE(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList("old.txt"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"out", "src"}));
}

void TestInstallBuilder::toolPrintsAndFails()
{
    // KELVARO_BINARY_DIR is set at build time; without the tool binary the test is skipped, not
    // failed.
    const QString tool = QStringLiteral(KELVARO_BINARY_DIR "/bin/mkinstall");
    if (!QFileInfo::exists(tool))
        QSKIP("mkinstall is not built");
    write("REGION1.tbl", Districts);
    write("2025/F0012.dat.tbl", Reports);
    QProcess p;
    p.start(tool, {src(), out()});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    // On success the tool prints one "path: N records" line per built table to standard output.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             QStringList({"2025/F0012.dat: 2 records", "REGION1.DAT: 2 records"}));

    write("2025/F0012.dat.tbl", Reports + "300|1|1|3|||\n");
    p.start(tool, {src(), out()});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains("F0012.dat.tbl, line 5, field CODREG"), qPrintable(err));
    // A failed run prints nothing to standard output and exits with code 1.
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(readAll<dict::otchet>(out("2025/F0012.dat")).size(), 2u); // the earlier build stays
}

QTEST_GUILESS_MAIN(TestInstallBuilder)
#include "tst_installbuilder.moc"
