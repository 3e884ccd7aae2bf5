#include "entry/EditLock.h"

#include "data/Installation.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "platform/Table.h"

#include <QDir>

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
    try {
        t.add(w);
    } catch (const FileError& e) {
        // Another entry added the same lock between the look-up and the add.
        if (e.code() == FileErrorCode::DuplicateKey)
            return false;
        throw;
    }
    hold(year, institution, form);
    return true;
}

void EditLock::takeOver(int year, int institution, int form)
{
    release();
    hold(year, institution, form);
}

void EditLock::hold(int year, int institution, int form)
{
    m_owned = true;
    m_year = year;
    m_institution = institution;
    m_form = form;
}

void EditLock::release()
{
    if (!m_owned)
        return;
    m_owned = false;
    try {
        Table<dict::WWOD> t(path());
        const Opened open(t, Access::Write);
        dict::WWOD w = lockOf(m_year, m_institution, m_form);
        if (t.get(dict::WWOD::KEYUF, w))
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
    if (over == OverLock::TakeOver)
        lock.takeOver(year, institution, form);
    return true;
}

} // namespace entry
