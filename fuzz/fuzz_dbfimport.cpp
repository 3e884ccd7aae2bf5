// The DBF import's reading on arbitrary bytes: every file is either refused with its reason
// or read into rows whose every field was checked (form codes, row numbers and values in
// their ranges), and every row becomes report records without a fault.
#include "FuzzScratch.h"
#include "exchange/ImportDbf.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch(QStringLiteral("fuzz_dbfimport.dbf"));
    if (!scratch.write(data, size))
        return 0;
    using namespace exchange;
    const DbfContent c = readDbfFile(scratch.path());
    if (c.layout == DbfLayout::Unreadable)
        return 0;
    for (const DbfRow& row : c.rows) {
        if (row.form < 1 || row.form > 999 || row.row < -32768 || row.row > 32767 || row.form != c.form)
            std::abort();
        for (const platform::Decimal& v : row.values)
            if (!v.fits(15, 2))
                std::abort();
        for (int year : {2016, 2017})
            for (int table : {1000, 2000})
                otchetRecordsOf(row, c.layout, year, table, 1, 101);
    }
    return 0;
}
