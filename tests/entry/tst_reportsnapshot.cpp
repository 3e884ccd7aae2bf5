// A report loaded while another program saves it is one of the saved versions, never a mix
// of two: an entry that goes on with such a mix would store it.
//
// The test program runs itself as the other program ("--saver <file> <last>"): it saves the
// report of institution 101 over and over as versions 2 to <last>, each with its own number
// of rows, every value of a version holding the version's number.

#include "entry/ReportStore.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace entry;
using platform::Decimal;

namespace {

constexpr int Institution = 101;

int rowsOf(int version)
{
    return 300 + version % 4 * 90;
}

dict::ReportRows versionRows(int version)
{
    dict::ReportRows rows;
    for (int id = 1; id <= rowsOf(version); ++id) {
        dict::QSU q;
        q.UNICODSTR = id;
        q.CODTABL = 1000 + (id - 1) / 50 * 1000;
        for (int k = 0; k < StoredColumns; ++k)
            q.DATA[size_t(k)] = Decimal(version);
        rows.push_back(q);
    }
    return rows;
}

int saver(const QString& path, int versions)
{
    const ReportStore store(path);
    for (int v = 2; v <= versions; ++v)
        store.saveWhole(Institution, 1, versionRows(v));
    return 0;
}

// The version of a loaded report, or a text that says what is mixed.
QString versionOf(const dict::ReportRows& rows)
{
    if (rows.empty())
        return QStringLiteral("no rows");
    const Decimal v = rows.front().DATA[0];
    const int version = int(v.toScaled(0));
    if (int(rows.size()) != rowsOf(version))
        return QStringLiteral("%1 rows of version %2").arg(rows.size()).arg(version);
    for (const dict::QSU& q : rows)
        for (int k = 0; k < StoredColumns; ++k)
            if (q.DATA[size_t(k)] != v)
                return QStringLiteral("row %1 of version %2 in version %3")
                    .arg(q.UNICODSTR)
                    .arg(q.DATA[size_t(k)].toPlain(), v.toPlain());
    return QString::number(version);
}

} // namespace

class TstReportSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadWhileAnotherProgramSaves();
};

void TstReportSnapshot::loadWhileAnotherProgramSaves()
{
    TempFolder dir;
    const QString path = dir.filePath(QStringLiteral("F0012.dat"));
    const ReportStore store(path);
    store.saveWhole(Institution, 1, versionRows(1));
    store.saveWhole(Institution + 1, 1, versionRows(7)); // the next report in key order

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--saver"), path, QStringLiteral("60")});
    QVERIFY(child.waitForStarted());
    QSet<QString> versions;
    int loads = 0;
    while (!child.waitForFinished(0)) {
        const QString v = versionOf(store.load(Institution));
        bool number = false;
        v.toInt(&number);
        QVERIFY2(number, qPrintable(QStringLiteral("load %1: %2").arg(loads).arg(v)));
        versions.insert(v);
        ++loads;
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(versionOf(store.load(Institution)), QStringLiteral("60"));
    // The loads met the saves: more than the first and the last version were seen.
    QVERIFY2(versions.size() > 2,
             qPrintable(QStringLiteral("%1 loads, %2 versions").arg(loads).arg(versions.size())));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--saver") == 0)
        return saver(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TstReportSnapshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportsnapshot.moc"
