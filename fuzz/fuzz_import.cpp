// Bytes that arrive as an exchange file: listed by the import's scan, checked by the batch
// controls and loaded into a small installation, "ДА" answered to every question. A file that
// does not load must have said why in a message and left the form's report file as it was;
// whatever comes, the report file stays a table file of its layout. A crash, a hang or a
// sanitizer finding is a fault.

#include "controls/CheckOtchetContr.h"
#include "data/InstallBuilder.h"
#include "exchange/ImportOtchet.h"
#include "platform/Messages.h"
#include "platform/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Each pair gives a path under the source folder and the text of a table file: a "table" line, a
// header of field names and rows separated by '|'. Together they describe form 12 for 2025, one
// district, institutions 101 and 102, table 1000 with two rows, one column control, one row
// control, no table controls and two report records.
const char* const Sources[][2] = {
    {"BOLN.tbl", "table boln\nUNICOD|CODREG|NAZV\n101|1|Береговая ЦРБ\n102|1|Устьинская УБ\n"},
    {"REGION1.tbl", "table region1\nCODREG|NAME\n1|Береговой\n"},
    {"2025/Forma.tbl", "table forma\nUNICOD|COD|NAME\n12|12|Сведения о числе заболеваний\n"},
    {"2025/Tabl.dat.tbl", "table tabl\nUNICODT|CODFORM|CODTABL|SM|A|NAMEL|NAME\n1|12|1000|3|4|*|Дети\n"},
    {"2025/Stroka.dat.tbl", "table stroka\nUNICOD|CODFORM|CODTABL|NUMBER|CODSTR|NAME\n1|12|1000|1|1.0|Всего\n"
                            "2|12|1000|2|2.0|Инфекционные\n"},
    {"2025/ContrGr.dat.tbl",
     "table ContrGr\nUNICOD|CODFORM|CODTABL|UNICODSTR|S|SNAK|S1\n1|12|1000|0|4|3|5;6\n"},
    {"2025/ContrS.dat.tbl", "table ContrStr\nUNICOD|CODFORM|CODGR|UNICODSTR|SNAK|S1\n5|12|0|1|1|2\n"},
    {"2025/ContrT.dat.tbl", "table ContrTab\nUNICOD|CODFORM|UNICODSTR|CODGR|SNAK|US1|CODGRS1\n"},
    {"2025/F0012.dat.tbl", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2\n1|101|1000|1|5|2\n"
                           "1|102|1000|2|7|1\n"},
};

// Answers "ДА" and counts the boxes.
struct Yes : platform::MessageSink
{
    // Counts the boxes since the last reset, so the caller can tell whether a run showed anything.
    int shown = 0;
    // The comma expression adds one to the count and then returns 1 for each box.
    int show(const platform::MessageRequest&) override { return ++shown, 1; }
};

// Built once per fuzzing process inside a temporary folder that is removed when the process ends.
// It holds the installation, a pristine copy of its report file and an empty folder for incoming
// files.
struct World
{
    QTemporaryDir dir;
    QString program, pristine, reports, incoming;
    World()
    {
        const QString source = dir.filePath(QStringLiteral("source"));
        for (const auto& s : Sources) {
            const QString path = QDir(source).filePath(QString::fromUtf8(s[0]));
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(s[1]) < 0)
                std::abort();
        }
        program = dir.filePath(QStringLiteral("inst"));
        // The installation is built from the table texts written above, so it starts the same in
        // every process.
        dict::buildInstallation(source, program);
        reports = QDir(program).filePath(QStringLiteral("2025/F0012.dat"));
        pristine = dir.filePath(QStringLiteral("F0012.pristine"));
        incoming = dir.filePath(QStringLiteral("in"));
        // The copy is taken right after the build, before any input, so each input is compared
        // with the same starting report file.
        if (!QFile::copy(reports, pristine) || !QDir().mkpath(incoming))
            std::abort();
    }
};

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // They are static because the application object keeps using `argc` and `argv` for as long as
    // it lives.
    static int argc = 1;
    static char name[] = "fuzz_import";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World world;
    static Yes yes;
    // A static initializer installs the sink only on the first call.
    static bool installed = (platform::installMessageSink(&yes), true);
    (void)installed;

    // The report file is put back before each input, so a load from one input cannot carry into
    // the next.
    QFile::remove(world.reports);
    if (!QFile::copy(world.pristine, world.reports))
        std::abort();
    // The same incoming file name is rewritten with each input.
    const QString file = QDir(world.incoming).filePath(QStringLiteral("R0015012.dat"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const YearFiles year = SetYearFileNames(world.program, 2025);
    platform::Progress progress;
    // Every file the scan finds is marked, so all of them go on to the controls and the load.
    exchange::ImportScan scan = exchange::scanImportFolder(world.incoming, year, progress);
    for (exchange::ImportFile& f : scan.files)
        f.MARK = 1;
    exchange::ImportTarget all;
    all.mode = exchange::ImportTarget::AllInstitutions;
    all.CODREG = 1;
    platform::Diagnostics diagnostics;
    // The batch controls run on the scan before the load. Their diagnostics are gathered but not
    // checked.
    controls::batch::runBatchControls(year, exchange::importCheckRequest(scan, all), progress, diagnostics);

    // The count is reset here, so only boxes shown during the load are counted.
    yes.shown = 0;
    const auto rows = exchange::loadImportFiles(scan, all, year, progress);
    // An empty result means nothing loaded. The load must then have shown at least one box and
    // left the report file byte for byte as it was.
    if (rows.empty()) {
        if (yes.shown == 0) {
            std::fprintf(stderr, "a file that did not load said nothing\n");
            std::abort();
        }
        // A file that cannot be opened reads as empty in this comparison.
        if (bytesOf(world.reports) != bytesOf(world.pristine)) {
            std::fprintf(stderr, "a file that did not load changed the reports\n");
            std::abort();
        }
    }
    try {
        // The integrity check runs after every input, whether or not anything loaded.
        platform::TableBase::checkIntegrity(dict::otchet::layout(), world.reports);
    } catch (const platform::FileError& e) {
        std::fprintf(stderr, "the report file is damaged: %s\n", qPrintable(e.message()));
        std::abort();
    }
    return 0;
}
