// The reader of "Rash.txt" (the table calculations of a year folder) on arbitrary bytes: every
// file gives its rules or is refused with a FileError, and each rule read back is of the form
// and table asked for, a column or a row rule.
#include "FuzzScratch.h"
#include "entry/RashRules.h"
#include "platform/FileError.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch(QStringLiteral("fuzz_rash.txt"));
    if (!scratch.write(data, size))
        return 0;
    try {
        for (const auto& [form, table] : {std::pair{12, 1000}, std::pair{30, 3100}, std::pair{0, 0}}) {
            for (const entry::RashLine& r : entry::readRashFile(scratch.path(), form, table)) {
                if (r.form != form || r.table != table || (r.kind != 1 && r.kind != 2))
                    std::abort();
            }
        }
    } catch (const platform::FileError&) {
    }
    return 0;
}
