// Template workbooks on arbitrary bytes: every file is either filled or refused with a
// SpreadsheetError; nothing crashes.
#include "platform/Spreadsheet.h"
#include "platform/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

struct Scratch
{
    QString path = QDir::temp().filePath(QStringLiteral("fuzz_xlsx_%1.xlsx").arg(::getpid()));
    ~Scratch() { QFile::remove(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    {
        QFile file(scratch.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    static const QString number = QStringLiteral("12,5");
    static const QString text = QStringLiteral("Итого & <всего>");
    std::vector<platform::xlsx::Cell> cells(3);
    cells[0] = {1, 1, &text, {}};
    cells[1] = {11, 2, &number, {}};
    cells[2].row = 11;
    cells[2].column = 3;
    cells[2].sides.left = cells[2].sides.top = 1;
    try {
        platform::xlsx::checkWorkbook(scratch.path, QStringLiteral("fuzz.xlsx"));
        platform::xlsx::fillFirstSheet(scratch.path, cells);
    } catch (const platform::SpreadsheetError&) {
    }
    return 0;
}
