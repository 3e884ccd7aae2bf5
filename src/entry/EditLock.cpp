#include "entry/EditLock.h"

#include "data/Installation.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "platform/Table.h"

#include <QDir>
#include <utility>

using namespace platform;

namespace entry {

namespace {

dict::WWOD lockOf(int year, int institution, int form)
{
    dict::WWOD w;
    w.YEAR = year;
    w.CODUCH = institution;
    w.CODFORM = Decimal(form);
    return w;
}

// Adds the lock record: its number, or 0 when the report's lock is there already (another
// entry added it since the look-up, and it is not this one's to remove).
std::int64_t added(Table<dict::WWOD>& t, const dict::WWOD& w)
{
    try {
        t.add(w);
    } catch (const FileError& e) {
        if (e.code() == FileErrorCode::DuplicateKey)
            return 0;
        throw;
    }
    return t.pointer();
}

} // namespace

EditLock::EditLock(QString programFolder) : m_folder(std::move(programFolder)) {}

EditLock::~EditLock()
{
    release();
}

QString EditLock::path() const
{
    return QDir(m_folder).filePath(QStringLiteral("WWOD"));
}

bool EditLock::isLocked(int year, int institution, int form) const
{
    Table<dict::WWOD> t(path());
    const Opened open(t, Access::Write);
    dict::WWOD w = lockOf(year, institution, form);
    return t.get(dict::WWOD::KEYUF, w);
}

bool EditLock::take(int year, int institution, int form)
{
    release();
    Table<dict::WWOD> t(path());
    const Opened open(t, Access::Write);
    dict::WWOD w = lockOf(year, institution, form);
    if (t.get(dict::WWOD::KEYUF, w))
        return false;
    m_record = added(t, w);
    return m_record != 0;
}

void EditLock::takeOver(int year, int institution, int form)
{
    release();
    Table<dict::WWOD> t(path());
    const Opened open(t, Access::Write);
    dict::WWOD w = lockOf(year, institution, form);
    if (t.get(dict::WWOD::KEYUF, w))
        m_record = t.pointer();
    else
        m_record = added(t, w); // the other entry let go meanwhile
}

void EditLock::release()
{
    const std::int64_t record = std::exchange(m_record, 0);
    if (record == 0)
        return;
    try {
        // Record numbers are never given out again: a record found under this number is the
        // lock this object took, not a lock a later entry added after that one was gone.
        Table<dict::WWOD> t(path());
        const Opened open(t, Access::Write);
        dict::WWOD w;
        if (t.getByPointer(record, w))
            t.remove();
    } catch (const FileError&) {
    }
}

bool lockReport(EditLock& lock, int year, int institution, int form, OverLock over)
{
    try {
        if (lock.take(year, institution, form))
            return true;
    } catch (const FileError& e) {
        reportFileError(e);
        return false;
    }
    if (message(LockMessage, QString(), Icon::Warning, QStringLiteral("&Выход|&Продолжить")) != 2)
        return false;
    if (over == OverLock::TakeOver) {
        try {
            lock.takeOver(year, institution, form);
        } catch (const FileError& e) {
            reportFileError(e);
            return false;
        }
    }
    return true;
}

} // namespace entry
