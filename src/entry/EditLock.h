#pragma once
// The edit lock of a report (`WWOD`): one record per report somebody is entering, so that a
// second entry of the same report is warned. An entry that goes on over a lock
// ("&Продолжить") takes that record over and removes it when it lets go, so that a lock left
// by a run that ended abnormally goes away after one entry. An entry knows its record by its
// number, which is never given out again, so it never removes a lock that another entry took
// after its own was gone.

#include <QString>
#include <cstdint>

namespace entry {

class EditLock
{
public:
    // The lock table lies in the program folder.
    explicit EditLock(QString programFolder);
    ~EditLock(); // releases a lock still held
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    // Looks up the report's lock; adds it when there is none (true), else leaves the record
    // that is there and returns false. Releases a lock this object held on another report
    // first. Throws platform::FileError.
    bool take(int year, int institution, int form);
    // Holds the record that is there as this object's own, so that release() removes it;
    // adds one when the record has gone meanwhile. Releases a lock this object held on another
    // report first. Throws platform::FileError.
    void takeOver(int year, int institution, int form);
    // Deletes the lock record this object added or took over while it is still there; nothing
    // else. Failures are swallowed: a lock left behind is reported to the next entry, which
    // may go on over it.
    void release();
    bool owned() const { return m_record != 0; }

    // Whether a lock record of the report exists (whoever added it).
    bool isLocked(int year, int institution, int form) const;

    QString path() const;

private:
    QString m_folder;
    std::int64_t m_record = 0; // the number of the record held; 0 = none
};

// The warning about a report that is locked already ("o" of "oтчет" is a Latin letter, as the
// users have always seen it).
inline const QString LockMessage =
    QStringLiteral("Если был сбой-зайдите в меню \"Помощь\" и восстановите все ключи|Если Вы уверены, "
                   "|что oтчет не занят другим пользователем нажмите продолжить.");

// What "&Продолжить" does with the lock that is there: the entries take it over (the user
// says nobody holds the report); other writers leave it to its entry.
enum class OverLock { Leave, TakeOver };

// Takes the report's lock, or asks with LockMessage when it is taken: true to go on (with a
// lock of its own or over the other one, "&Продолжить"), false to stop ("&Выход", or a lock
// table that cannot be opened, which has been shown).
bool lockReport(EditLock& lock, int year, int institution, int form, OverLock over = OverLock::Leave);

} // namespace entry
