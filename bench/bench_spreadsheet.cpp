// Closing a spreadsheet session: 250,000 poked cells (a consolidation of 10,000 rows by 25
// columns, numbers and texts) with the header and data blocks framed. The user's
// alternative is the same table written by hand; the reference ("direct_ms", and "ratio" to
// it) is a plain zip of the same sheet text, the least any writer of the format must do.

#include "BenchSupport.h"
#include "platform/Spreadsheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

using namespace platform;

namespace {

constexpr int Rows = 10000;
constexpr int Columns = 25;

// The sample template of the source tree.
QString sampleTemplate()
{
    return QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/swod.xlsx");
}

void prepare(QTemporaryDir& dir)
{
    QDir(dir.path()).mkdir(QStringLiteral("XLS"));
    QFile::copy(sampleTemplate(), dir.path() + QStringLiteral("/XLS/swod.xlsx"));
}

void fill(Spreadsheet& s)
{
    for (int r = 0; r < Rows; ++r) {
        s.poke(r + 11, 1, QStringLiteral("Учреждение здравоохранения № %1").arg(r + 1));
        for (int c = 2; c <= Columns; ++c)
            s.poke(r + 11, c, QString::number((r * 31 + c * 7) % 100000) + QStringLiteral(",25"));
    }
    s.execute(QStringLiteral("[SELECT(\"R9C1:R10C%1\")]").arg(Columns));
    s.execute(QStringLiteral("[BORDER(1,1,1,1)]"));
    s.execute(QStringLiteral("[SELECT(\"R11C1:R%1C%2\")]").arg(Rows + 10).arg(Columns));
    s.execute(QStringLiteral("[BORDER(1,1,1,1,1,0,0,0,0,0,0)]"));
}

// Reference: the sheet text of the same cells, zipped with nothing parsed or merged.
std::string sheetText()
{
    std::string xml = "<sheetData>";
    for (int r = 0; r < Rows; ++r) {
        xml += "<row r=\"" + std::to_string(r + 11) + "\">";
        xml += "<c r=\"A" + std::to_string(r + 11) +
               "\" s=\"5\" t=\"inlineStr\"><is><t>Учреждение здравоохранения № " + std::to_string(r + 1) +
               "</t></is></c>";
        for (int c = 2; c <= Columns; ++c)
            xml += "<c r=\"B" + std::to_string(r + 11) + "\" s=\"6\"><v>" +
                   std::to_string((r * 31 + c * 7) % 100000) + ".25</v></c>";
        xml += "</row>";
    }
    xml += "</sheetData>";
    return xml;
}

void zipSheetText(const QByteArray& path, const std::string& xml)
{
    int error = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const zip_int64_t i =
        zip_file_add(z, "xl/worksheets/sheet1.xml", zip_source_buffer(z, xml.data(), xml.size(), 0), 0);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 6); // as the session writes it
    zip_close(z);
}

void BM_CloseSession(benchmark::State& state)
{
    QTemporaryDir dir;
    prepare(dir);
    setSpreadsheetHooks({nullptr, [](const QString&) {}});
    const std::string xml = sheetText();
    const QByteArray reference = QFile::encodeName(dir.path() + QStringLiteral("/ref.zip"));
    std::vector<double> ours, plain;
    for (auto _ : state) {
        QString templ = QStringLiteral("swod.xls");
        auto session = OpenExcelTemplate(QString(), templ, dir.path());
        fill(*session);
        ours.push_back(bench::seconds([&] { session->close(); }));
        plain.push_back(bench::seconds([&] { zipSheetText(reference, xml); }));
        state.SetIterationTime(ours.back());
    }
    bench::report(state, ours, plain);
    state.counters["cells"] = Rows * Columns;
}
BENCHMARK(BM_CloseSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Pokes and close together, as the user waits for them.
void BM_PokeAndClose(benchmark::State& state)
{
    QTemporaryDir dir;
    prepare(dir);
    setSpreadsheetHooks({nullptr, [](const QString&) {}});
    const std::string xml = sheetText();
    const QByteArray reference = QFile::encodeName(dir.path() + QStringLiteral("/ref.zip"));
    bench::compare(
        state,
        [&] {
            QString templ = QStringLiteral("swod.xls");
            auto session = OpenExcelTemplate(QString(), templ, dir.path());
            fill(*session);
            session->close();
        },
        [&] { zipSheetText(reference, xml); });
}
BENCHMARK(BM_PokeAndClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
