// The DBF reader on arbitrary bytes: every file either opens and reads field by field,
// or is refused with a FileError.
#include "FuzzScratch.h"
#include "platform/DbfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch(QStringLiteral("fuzz_dbf.dbf"));
    if (!scratch.write(data, size))
        return 0;
    const QString& path = scratch.path();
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
