/*
 * Implements the rule file's table access: opening and closing, reading every record in key order
 * or one record by its number, and the three writes. An insert runs in a transaction of its own. A
 * change or a removal goes through guarded, which reads the record again by its number inside the
 * transaction and writes only when sameRule finds it equal to the copy the form opened with. A
 * file error thrown by a write is caught and handed back as a WriteResult, with a duplicate key
 * kept apart from every other failure.
 */
#include "ruleeditor/Contr2tFile.h"

#include "platform/ErrorReporter.h"

#include <QDir>
#include <algorithm>

using platform::FileError;
using platform::FileErrorCode;

namespace zorv {

QString contr2tPath(const QString& workingFolder)
{
    return QDir(workingFolder).filePath(QStringLiteral("CONTR2T"));
}

// Compares the scalar fields and the four term arrays element by element; guarded relies on it to
// see that a record has changed since the form read it.
bool sameRule(const dict::Contr2t& a, const dict::Contr2t& b)
{
    return a.UNICOD == b.UNICOD && a.CODFORM == b.CODFORM && a.CODTABL == b.CODTABL && a.CODGR == b.CODGR &&
           a.SNAK == b.SNAK &&
           std::equal(std::begin(a.S1_FORM), std::end(a.S1_FORM), std::begin(b.S1_FORM)) &&
           std::equal(std::begin(a.S1_TABL), std::end(a.S1_TABL), std::begin(b.S1_TABL)) &&
           std::equal(std::begin(a.S1_GR), std::end(a.S1_GR), std::begin(b.S1_GR)) &&
           std::equal(std::begin(a.SM), std::end(a.SM), std::begin(b.SM)) && a.MF == b.MF && a.TEXT == b.TEXT;
}

Contr2tFile::Contr2tFile(const QString& path)
{
    m_table.setName(path);
}

Contr2tFile::~Contr2tFile()
{
    // The table can be open more than once, so close is called until the count reaches zero; the
    // first failing close ends the loop, so the destructor never throws and never spins.
    while (m_table.openCount() > 0) {
        try {
            m_table.close();
        } catch (const FileError&) {
            break;
        }
    }
}

bool Contr2tFile::open()
{
    return platform::openTable(m_table) == 0;
}

void Contr2tFile::close()
{
    if (m_table.isOpen())
        platform::closeTable(m_table);
}

std::vector<StoredRule> Contr2tFile::readAll()
{
    std::vector<StoredRule> all;
    m_table.setKey(dict::Contr2t::KEYUNICOD);
    StoredRule r;
    while (m_table.next(r.rule)) {
        // The record number is taken after each successful next; one StoredRule is reused, and
        // push_back copies it into the vector each time.
        r.recno = m_table.pointer();
        all.push_back(r);
    }
    return all;
}

std::optional<StoredRule> Contr2tFile::read(std::int64_t recno)
{
    StoredRule r;
    // A record number of zero or less is never looked up; it yields nullopt, as a failed lookup
    // does.
    if (recno <= 0 || !m_table.getByPointer(recno, r.rule))
        return std::nullopt;
    r.recno = recno;
    return r;
}

namespace {

WriteResult failed(const FileError& e)
{
    WriteResult r;
    // Only a duplicate key is told apart; every other code becomes Failed, and the error is always
    // kept for reporting.
    r.outcome = e.code() == FileErrorCode::DuplicateKey ? WriteOutcome::Duplicate : WriteOutcome::Failed;
    r.error = e;
    return r;
}

} // namespace

WriteResult Contr2tFile::insert(const dict::Contr2t& rule)
{
    try {
        platform::Transaction tx(m_table);
        m_table.add(rule);
        // The new record's number is read right after add, before the commit, and is returned in
        // the result.
        const std::int64_t recno = m_table.pointer();
        tx.commit();
        WriteResult r;
        r.recno = recno;
        return r;
    } catch (const FileError& e) {
        return failed(e);
    }
}

// Compares the stored record with the form's copy and writes only when they agree, all in one
// transaction, so that no other writer can come between the look and the write.
template <class Write> WriteResult Contr2tFile::guarded(const StoredRule& opened, Write write)
{
    try {
        platform::Transaction tx(m_table);
        dict::Contr2t stored;
        // A record that is gone or differs returns ChangedMeanwhile before write or commit is
        // reached; put and remove take no record number and are called right after this read.
        if (!m_table.getByPointer(opened.recno, stored) || !sameRule(stored, opened.rule)) {
            WriteResult r;
            r.outcome = WriteOutcome::ChangedMeanwhile;
            return r;
        }
        write();
        tx.commit();
        WriteResult r;
        r.recno = opened.recno;
        return r;
    } catch (const FileError& e) {
        return failed(e);
    }
}

WriteResult Contr2tFile::change(const StoredRule& opened, const dict::Contr2t& edited)
{
    return guarded(opened, [&] { m_table.put(edited); });
}

WriteResult Contr2tFile::remove(const StoredRule& opened)
{
    return guarded(opened, [&] { m_table.remove(); });
}

} // namespace zorv
