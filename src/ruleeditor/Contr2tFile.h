#pragma once
// The rule file the editor works on: "CONTR2T" in its working folder, made when missing.
//
// Every browse and every form holds a Contr2tFile of its own, so their positions and open
// states never mix. A form writes through `change` or `remove` only when the stored record
// is still the one it read when it opened: a change made meanwhile in another browse is
// never overwritten unseen.

#include "data/Contr2t.h"
#include "platform/FileError.h"
#include "platform/Table.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorv {

// What a form is asked to do (the request of the browse).
enum class Request { Insert = 1, Change = 2, Delete = 3, View = 6 };

// The terms the form shows and edits; the others stay as they are stored.
inline constexpr int FormTerms = 6;

// The file name in a working folder; the storage layer adds ".TPS".
QString contr2tPath(const QString& workingFolder);

bool sameRule(const dict::Contr2t& a, const dict::Contr2t& b);

// A record as a browse lists it: its record number and its values.
struct StoredRule
{
    std::int64_t recno = 0;
    dict::Contr2t rule;
};

enum class WriteOutcome {
    Written,
    Duplicate,        // the control number is taken by another record
    ChangedMeanwhile, // the stored record is no longer the one the form opened with
    Failed,           // any other file error (in `error`)
};

struct WriteResult
{
    WriteOutcome outcome = WriteOutcome::Written;
    std::optional<platform::FileError> error;
    std::int64_t recno = 0; // the record written
    bool ok() const { return outcome == WriteOutcome::Written; }
};

class Contr2tFile
{
public:
    explicit Contr2tFile(const QString& path);
    ~Contr2tFile();
    Contr2tFile(const Contr2tFile&) = delete;
    Contr2tFile& operator=(const Contr2tFile&) = delete;

    // Opens the file, making it when missing; a failure is shown to the user (false). The close
    // shows its failure too.
    bool open();
    void close();
    bool isOpen() const { return m_table.isOpen(); }
    QString path() const { return m_table.path(); }

    // Every record in control-number order. Throws platform::FileError.
    std::vector<StoredRule> readAll();
    // The stored record of a record number; nullopt when it is gone.
    std::optional<StoredRule> read(std::int64_t recno);

    WriteResult insert(const dict::Contr2t& rule);
    // `opened` is the record as the form read it; `edited` what the form holds now.
    WriteResult change(const StoredRule& opened, const dict::Contr2t& edited);
    WriteResult remove(const StoredRule& opened);

private:
    template <class Write> WriteResult guarded(const StoredRule& opened, Write write);

    platform::Table<dict::Contr2t> m_table;
};

} // namespace zorv
