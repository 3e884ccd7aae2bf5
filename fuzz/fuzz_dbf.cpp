// The DBF reader on arbitrary bytes: every file either opens and reads field by field,
// or is refused with a FileError.
#include "platform/DbfReader.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

// One scratch file per fuzzing process, removed when it ends.
struct Scratch
{
    QString path = QDir::temp().filePath(QStringLiteral("fuzz_dbf_%1.dbf").arg(::getpid()));
    ~Scratch() { QFile::remove(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    const QString& path = scratch.path;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        platform::DbfReader dbf;
        dbf.open(path);
        const int fields = int(dbf.fields().size());
        for (int r = 0; r < dbf.recordCount(); ++r) {
            dbf.isDeleted(r);
            for (int f = 0; f < fields; ++f)
                dbf.text(r, f);
        }
        if (fields > 0)
            dbf.text(0, dbf.fields().front().name);
    } catch (const platform::FileError&) {
    }
    return 0;
}
