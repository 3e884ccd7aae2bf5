// Random rule records, row descriptions, table lists and reports fed to the intra-form
// control engine: no crash, no undefined behaviour, a bounded number of rule-data messages
// and of errors, and texts within their fields.

#include "controls/ControlEngine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using platform::Decimal;

// Hands out the fuzz input piece by piece. Once the bytes are spent, every read yields 0, so each
// generator below still returns a value.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_p(data), m_n(size) {}
    // With nothing left it returns 0 and leaves the pointer where it is.
    uint8_t u8() { return m_n ? (--m_n, *m_p++) : 0; }
    // Two bytes make 16 bits, and the cast turns any value of 0x8000 or above into a negative
    // number.
    int16_t s16() { return int16_t(uint16_t(u8()) | uint16_t(u8()) << 8); }
    // The first byte becomes the most significant. If fewer than eight bytes remain, the missing
    // ones come in as zeros at the low end: with only 0x01 0x02 left the result is
    // 0x0102000000000000.
    int64_t s64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | u8();
        return int64_t(v);
    }
    bool empty() const { return m_n == 0; }
    // Mostly values near the interesting range, now and then anything the field holds.
    int rowId() { return u8() < 230 ? int(int8_t(u8())) % 24 : s16(); }
    // The first byte chooses the range: mostly 0..39, and otherwise 0..255.
    int column() { return u8() < 230 ? u8() % 40 : u8(); }
    // The first byte chooses the range: mostly 0..8, and otherwise 0..255.
    int code() { return u8() < 240 ? u8() % 9 : u8(); }
    Decimal table()
    {
        // A zero code is included beside the three real table codes.
        static const int codes[] = {1000, 2000, 3000, 0};
        // Otherwise any raw 64-bit value is used, which may be far from every known table code.
        return u8() < 230 ? Decimal(codes[u8() % 4]) : Decimal::fromRaw(s64());
    }
    Decimal value()
    {
        // 200 of 256 first bytes give a raw 16-bit value times ten, 50 give a raw 16-bit value,
        // and the last 6 give any raw 64-bit value.
        const uint8_t kind = u8();
        if (kind < 200)
            return Decimal::fromRaw(int64_t(s16()) * 10);
        if (kind < 250)
            return Decimal::fromRaw(s16()); // 3 places, as the entry holds them
        return Decimal::fromRaw(s64());
    }
    template <class T, size_t N, class Gen> void fill(T (&array)[N], Gen gen)
    {
        // Below 200, the next byte gives a count of 0..7, and the `k < N` test caps it for arrays
        // shorter than eight. Otherwise all N elements are filled.
        const size_t n = u8() < 200 ? u8() % 8 : N; // now and then the whole array, no 0 at the end
        for (size_t k = 0; k < n && k < N; ++k)
            array[k] = gen();
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

// Printing the reason before aborting lets the fuzzer record the input as a crash that says why it
// failed.
void fail(const char* why)
{
    std::fprintf(stderr, "fuzz_controls: %s\n", why);
    std::abort();
}

// Holds what the two readers build, in reading order, and what `check()` later bounds the results
// by.
struct Input
{
    controls::ControlRules rules;
    dict::FormTables tables;
    std::vector<dict::QSU> report;
};

// Reads up to five rules of each kind. Only row rules can carry a form other than 12.
void readRules(Bytes& in, Input& x)
{
    for (int i = 0, n = in.u8() % 6; i < n; ++i) {
        dict::ContrStr r;
        // The raw 16-bit value is scaled by 1000 in raw units.
        r.UNICOD = Decimal::fromRaw(int64_t(in.s16()) * 1000);
        // 240 of 256 first bytes give the plan's form, 12.
        r.CODFORM = in.u8() < 240 ? 12 : in.u8();
        r.CODGR = in.column();
        r.UNICODSTR = in.rowId();
        r.SNAK = in.code();
        in.fill(r.S1, [&] { return in.rowId(); });
        x.rules.rowRules.push_back(r);
    }
    for (int i = 0, n = in.u8() % 6; i < n; ++i) {
        dict::ContrTab r;
        r.UNICOD = Decimal::fromRaw(int64_t(in.s16()) * 1000);
        r.CODFORM = 12;
        r.UNICODSTR = in.rowId();
        r.CODGR = in.column();
        r.SNAK = in.code();
        in.fill(r.US1, [&] { return in.rowId(); });
        // Every element of `CODGRS1` gets a column, while `US1` is filled only in part.
        for (int& c : r.CODGRS1)
            c = in.column();
        x.rules.tableRules.push_back(r);
    }
    for (int i = 0, n = in.u8() % 6; i < n; ++i) {
        dict::ContrGr r;
        r.UNICOD = in.s16();
        r.CODFORM = 12;
        r.CODTABL = in.table();
        r.UNICODSTR = in.rowId();
        r.S = in.column();
        r.SNAK = in.code();
        // Column terms are signed bytes modulo 40, so they range over -39..39.
        in.fill(r.S1, [&] { return int(int8_t(in.u8())) % 40; });
        x.rules.columnRules.push_back(r);
    }
}

// Reads up to four tables and up to 23 row descriptions and report rows. The report rows alone
// stop early once the input is spent.
void readForm(Bytes& in, Input& x)
{
    for (int i = 0, n = in.u8() % 5; i < n; ++i) {
        dict::QST t;
        t.CODTABL = in.table();
        // `SM` and `A` are mostly small (0..7 and 0..30), and otherwise any byte.
        t.SM = in.u8() < 230 ? in.u8() % 8 : in.u8();
        t.A = in.u8() < 230 ? in.u8() % 31 : in.u8();
        x.tables.push_back(t);
    }
    for (int i = 0, n = in.u8() % 24; i < n; ++i) {
        dict::stroka s;
        s.UNICOD = in.rowId();
        s.CODFORM = 12;
        s.CODTABL = in.table();
        // The row code is a 16-bit number followed by 0..3 spaces.
        s.CODSTR = QString::number(in.s16()) + QString(int(in.u8() % 4), QLatin1Char(' '));
        x.rules.rows.push_back(s);
    }
    // Once the bytes run out no more report rows are added; the loops above still run and fill
    // with zeros.
    for (int i = 0, n = in.u8() % 24; i < n && !in.empty(); ++i) {
        dict::QSU r;
        // Mostly a usual row id, and otherwise the top bits of a 64-bit value narrowed to int.
        r.UNICODSTR = in.u8() < 240 ? in.rowId() : int(in.s64() >> 16);
        r.CODTABL = in.table();
        // Up to 35 values are filled from index 0, and the remaining entries keep their defaults.
        for (int k = 0, m = in.u8() % 36; k < m; ++k)
            r.DATA[size_t(k)] = in.value();
        x.report.push_back(r);
    }
}

// Every message and every error comes from one rule, term or report row.
void check(const Input& x, const std::vector<controls::ControlError>& errors, const platform::Diagnostics& d)
{
    // `positions` is the largest `A` over the tables and is at least 1. For tables with `A` of 4
    // and 0 it is 4.
    const size_t rows = x.report.size();
    size_t positions = 1;
    for (const dict::QST& t : x.tables)
        positions = std::max(positions, size_t(std::max(t.A, 1)));
    const size_t rowRules = x.rules.rowRules.size(), tableRules = x.rules.tableRules.size(),
                 columnRules = x.rules.columnRules.size();
    // For 2 row rules, 1 table rule, 3 column rules and 5 report rows the bound is 2 + 101 + 3 + 5
    // * 4 = 126.
    const size_t messageBound = rowRules + tableRules * 101 + columnRules + rows * (columnRules + 1);
    // Messages left out of the list count too, and each kept item counts as many times as its
    // count says.
    size_t messages = size_t(d.omitted());
    for (const auto& item : d.items())
        messages += size_t(item.count);
    if (messages > messageBound)
        fail("more rule-data messages than rules, terms and rows");
    // With the same numbers and `positions` 4, at most 2 * 4 + 1 + 3 * 5 = 24 errors are allowed.
    if (errors.size() > rowRules * positions + tableRules + columnRules * rows)
        fail("more errors than rules can fail");
    for (const controls::ControlError& e : errors) {
        // An error text must not be empty and must be at most 1000 characters long.
        if (e.S.size() > 1000 || e.S.isEmpty())
            fail("error text outside its field");
        // A code starting with 'c' must have exactly five characters.
        if (e.KOD.startsWith(QLatin1Char('c')) && e.KOD.size() != 5)
            fail("row-rule code not 4 wide");
    }
}

} // namespace

// Rules are read before the form because the reading order fixes which input bytes feed which
// part. The engine is built once for form 12 and run twice on the same report view.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    Input x;
    readRules(in, x);
    readForm(in, x);
    controls::ControlEngine engine(controls::ControlPlan(Decimal(12), x.rules, x.tables));
    platform::Diagnostics diagnostics(1 << 20);
    const controls::ReportView view(x.report);
    check(x, engine.run(view, diagnostics), diagnostics);
    // A second run over the same engine sees no trace of the first.
    platform::Diagnostics again(1 << 20);
    const auto second = engine.run(view, again);
    // The two runs must produce the same diagnostic lines, and the second result faces the same
    // bounds as the first.
    if (again.lines() != diagnostics.lines())
        fail("a second run differs from the first");
    check(x, second, again);
    return 0;
}
