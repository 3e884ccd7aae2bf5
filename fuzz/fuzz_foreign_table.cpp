// Bytes that arrive as a table file from elsewhere: written to a file, opened with
// openForeign() under a small layout and read by every key in both directions. A
// FileError is the expected answer to a bad file; a crash, a hang or a sanitizer
// finding is a fault. Nothing may appear beside the file.

#include "platform/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace platform;

// Every kind of field and key flag, kept small.
struct Probe
{
    int CODE = 0;    // BYTE
    int ID = 0;      // LONG
    int ROW = 0;     // SHORT
    Decimal SUM;     // DECIMAL(7,2)
    double RATE = 0; // REAL
    QString NAME;    // STRING(12)
    QString NOTE;    // MEMO(40)
    Decimal PART[3]; // DECIMAL(15,2), 3 elements
    enum Key { KEYID, KEYNAME, KEYOPT };

    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Probe>("Probe", "PRB", Driver::Dat)
                                    .field("CODE", &Probe::CODE, Byte)
                                    .field("ID", &Probe::ID, Long)
                                    .field("ROW", &Probe::ROW, Short)
                                    .field("SUM", &Probe::SUM, Dec(7, 2))
                                    .field("RATE", &Probe::RATE, Real)
                                    .field("NAME", &Probe::NAME, Str(12))
                                    .field("NOTE", &Probe::NOTE, Memo(40))
                                    .field("PART", &Probe::PART, Dec(15, 2))
                                    .key(Probe::KEYID, "KEYID", {"ID", "ROW"}, Primary)
                                    .key(Probe::KEYNAME, "KEYNAME", {"NAME", "CODE"}, Dup | NoCase)
                                    .key(Probe::KEYOPT, "KEYOPT", {"SUM", "NAME"}, Dup | Opt)
                                    .build();
        return L;
    }
};

const QString& workFolder()
{
    static QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}

void scanAll(Table<Probe>& t)
{
    for (int key = -1; key < int(Probe::layout().keys.size()); ++key) {
        for (bool forward : {true, false}) {
            key < 0 ? t.set() : t.setKey(key);
            Probe r;
            for (int n = 0; n < 5000 && (forward ? t.next(r) : t.previous(r)); ++n) {
            }
        }
    }
    Probe r;
    r.ID = 1;
    r.ROW = 1;
    t.get(Probe::KEYID, r);
    t.setKeyFrom(Probe::KEYNAME, r);
    t.next(r);
    t.records();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = workFolder() + QStringLiteral("/FOREIGN.DAT");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        Table<Probe> t(path);
        t.openForeign();
        scanAll(t);
    } catch (const FileError&) {
    }
    const QStringList beside = QDir(workFolder()).entryList(QDir::Files | QDir::Hidden);
    if (beside != QStringList{QStringLiteral("FOREIGN.DAT")}) {
        std::fprintf(stderr, "files beside the foreign file: %s\n",
                     qPrintable(beside.join(QLatin1Char(' '))));
        std::abort();
    }
    return 0;
}
