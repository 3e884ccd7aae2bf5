// The sample installation: it builds from its texts, and every table file it holds opens
// with the layout its text names and holds the records written.

#include "data/Catalogue.h"
#include "data/InstallBuilder.h"
#include "data/OldLayouts.h"
#include "platform/Table.h"

#include <QDir>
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
};

QTEST_GUILESS_MAIN(TestSample)
#include "tst_sample.moc"
