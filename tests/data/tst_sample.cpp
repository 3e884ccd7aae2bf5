// The sample installation: it builds from its texts, and every table file it holds opens
// with the layout its text names and holds the records written.

#include "data/Catalogue.h"
#include "data/InstallBuilder.h"
#include "data/OldLayouts.h"
#include "platform/Table.h"
#include "support/SampleInstallation.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString sourceFolder()
{
    return QStringLiteral(KELVARO_SOURCE_DIR "/sample");
}

// The label named on the "table <label>" line of a table text.
QString labelOf(const QString& textPath)
{
    QFile f(textPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1String("table ")))
            return line.mid(6).trimmed();
    }
    return {};
}

// The source text that made a built table file ("2025/F0012.dat" from "2025/F0012.dat.tbl",
// "BOLN.DAT" from "BOLN.tbl").
QString sourceOf(const QString& built)
{
    const QString direct = QDir(sourceFolder()).filePath(built + QStringLiteral(".tbl"));
    if (QFile::exists(direct))
        return direct;
    QString stem = built;
    stem.chop(4); // the default extension the storage layer added
    return QDir(sourceFolder()).filePath(stem + QStringLiteral(".tbl"));
}

} // namespace

class TestSample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyTableOpensWithItsLayout()
    {
        QTemporaryDir dir;
        const QString target = QDir(dir.path()).filePath(QStringLiteral("sample"));
        QElapsedTimer timer;
        timer.start();
        const auto built = dict::buildInstallation(sourceFolder(), target);
        qInfo("sample built in %lld ms, %zu table files", qint64(timer.elapsed()), built.size());
        QVERIFY(built.size() > 20);

        for (const dict::BuiltTable& b : built) {
            const QString label = labelOf(sourceOf(b.path));
            // "forma old": the layout of the year folders before 2015.
            const platform::Layout* layout = label.endsWith(QLatin1String(" old"))
                                                 ? dict::oldLayoutOf(label.chopped(4))
                                                 : dict::layoutOf(label);
            QVERIFY2(layout, qPrintable(b.path + QStringLiteral(": unknown label ") + label));
            platform::TableBase t(*layout);
            t.setName(QDir(target).filePath(b.path));
            t.openForeign(false);
            QCOMPARE(t.records(), std::int64_t(b.records));
            t.close();
        }
        for (const char* name : {"XLS/swod.xlsx", "help.TXT", "2026/Forma.DAT", "2026/F0012.dat",
                                 "import/data.dbf", "2013/F0030.dat"})
            QVERIFY2(QFile::exists(QDir(target).filePath(QString::fromLatin1(name))), name);
        QVERIFY(!QFile::exists(QDir(target).filePath(QStringLiteral("generate.py"))));
    }

    void copiesStartAsBuilt();
};

// Each entry below `folder` with its permissions.
QMap<QString, QFile::Permissions> permissionsOf(const QString& folder)
{
    QMap<QString, QFile::Permissions> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        all.insert(QDir(folder).relativeFilePath(it.filePath()), it.fileInfo().permissions());
    }
    return all;
}

// The copies the window tests start from: each holds every folder and file of the one build
// with its bytes and permissions, and what a case writes into its copy reaches neither the
// build nor the next case's copy.
void TestSample::copiesStartAsBuilt()
{
    const QString built = builtSampleInstallation();
    const auto snapshot = TempFolder::snapshotOf(built);
    QVERIFY(snapshot.contains(QStringLiteral("2024/")));
    QVERIFY(snapshot.contains(QStringLiteral("2026/F0012.dat")));
    TempFolder dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    copySampleInstallation(first);
    QCOMPARE(TempFolder::snapshotOf(first), snapshot);
    QCOMPARE(permissionsOf(first), permissionsOf(built));

    {
        // Written in place, as the storage layer writes a table.
        QFile table(first + QStringLiteral("/2026/F0012.dat"));
        QVERIFY(table.open(QIODevice::ReadWrite));
        QVERIFY(table.seek(100));
        QCOMPARE(table.write("changed by a case"), qint64(17));
    }
    QVERIFY(QFile::remove(first + QStringLiteral("/BOLN.DAT")));
    QVERIFY(QFile::setPermissions(first + QStringLiteral("/help.TXT"), QFile::ReadOwner));
    QVERIFY(QDir(first).mkdir(QStringLiteral("2027")));
    QVERIFY(TempFolder::snapshotOf(first) != snapshot);

    const QString second = dir.filePath(QStringLiteral("second"));
    copySampleInstallation(second);
    QCOMPARE(TempFolder::snapshotOf(built), snapshot);
    QCOMPARE(TempFolder::snapshotOf(second), snapshot);
    QCOMPARE(permissionsOf(second), permissionsOf(built));
}

QTEST_GUILESS_MAIN(TestSample)
#include "tst_sample.moc"
