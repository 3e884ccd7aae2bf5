#pragma once
// The user's alternative to the whole-report save, done with the sqlite3 C API: the report-data
// file opened for this one save as the storage layer opens it (the same flags, busy timeout,
// defensive settings and pragmas), then one transaction of a delete of the institution's rows
// and an insert of every row that stores anything, its values at 2 places. Returns the rows
// added, or -1 when a statement failed.
//
//   bench::compare(state, [&] { store.saveWhole(u, district, rows); },
//                  [&] { bench::plainSaveWhole(path, u, district, rows); });

#include "data/Report.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <sqlite3.h>

namespace bench {

inline sqlite3* openAsTheLayer(const QByteArray& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -16384; PRAGMA secure_delete = FAST", nullptr, nullptr, nullptr);
    return db;
}

inline int plainSaveWhole(const QByteArray& path, int institution, int district, const dict::ReportRows& rows)
{
    sqlite3* db = openAsTheLayer(path);
    if (!db)
        return -1;
    QByteArray insert = "INSERT INTO records(CODREG, CODUCH, CODTAB, UNICODSTR";
    QByteArray values = ") VALUES(?,?,?,?";
    for (int k = 1; k <= 30; ++k) {
        insert += ", DATA" + QByteArray::number(k);
        values += ",?";
    }
    insert += values + ")";
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* ins = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, "DELETE FROM records WHERE CODUCH = ?1", -1, &del, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, insert.constData(), -1, &ins, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    int added = 0;
    if (ok) {
        sqlite3_bind_int(del, 1, institution);
        ok = sqlite3_step(del) == SQLITE_DONE;
    }
    for (const dict::QSU& q : rows) {
        if (!ok)
            break;
        std::array<std::int64_t, 30> v{};
        bool any = false;
        for (int k = 0; k < 30; ++k) {
            v[size_t(k)] = q.DATA[size_t(k)].toScaled(2);
            any = any || v[size_t(k)] != 0;
        }
        if (!any)
            continue;
        sqlite3_bind_int(ins, 1, district);
        sqlite3_bind_int(ins, 2, institution);
        sqlite3_bind_int64(ins, 3, q.CODTABL.toScaled(0));
        sqlite3_bind_int(ins, 4, q.UNICODSTR);
        for (int k = 0; k < 30; ++k)
            sqlite3_bind_int64(ins, 5 + k, v[size_t(k)]);
        ok = sqlite3_step(ins) == SQLITE_DONE;
        sqlite3_reset(ins);
        ++added;
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_finalize(ins);
    sqlite3_finalize(del);
    sqlite3_close_v2(db); // a transaction left open is rolled back
    return ok ? added : -1;
}

} // namespace bench
