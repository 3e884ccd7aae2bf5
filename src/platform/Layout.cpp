/*
 * Looks up fields by name and renders a layout's shape as one text. fieldIndex scans the fields
 * linearly, ignoring case. signature lists each field with its type and element count, then each
 * key with its flags and component names, all separated by ';'. A result might read "CODREG
 * BYTE;DATA DECIMAL(15,2)[30];KEY KEYCODREG DUP (CODREG,UNICODSTR)".
 */
#include "platform/Layout.h"

namespace platform {

// The first match wins, so of two names that differ only in case the later one is never found.
int Layout::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

namespace {

void appendType(QString& s, const FieldType_& t)
{
    // The parenthesis is left open so that DECIMAL can append its places before closing it.
    const auto sized = [&](const char* name) {
        s += QLatin1String(name) + QLatin1Char('(') + QString::number(t.size);
    };
    switch (t.type) {
    case FieldType::Byte:
        s += QLatin1String("BYTE");
        return;
    case FieldType::Short:
        s += QLatin1String("SHORT");
        return;
    case FieldType::Long:
        s += QLatin1String("LONG");
        return;
    case FieldType::Real:
        s += QLatin1String("REAL");
        return;
    case FieldType::Decimal:
        sized("DECIMAL");
        s += QLatin1Char(',') + QString::number(t.places) + QLatin1Char(')');
        return;
    case FieldType::String:
        sized("STRING");
        s += QLatin1Char(')');
        return;
    case FieldType::Memo:
        sized("MEMO");
        s += QLatin1Char(')');
        return;
    }
    // Reached only for a FieldType value outside the enum; the text then carries '?'.
    s += QLatin1Char('?');
}

void appendFlags(QString& s, unsigned flags)
{
    // Unique is 0, so any key without Dup is written as UNIQUE.
    s += (flags & Dup) ? QLatin1String("DUP") : QLatin1String("UNIQUE");
    if (flags & Opt)
        s += QLatin1String(" OPT");
    if (flags & NoCase)
        s += QLatin1String(" NOCASE");
    if (flags & Primary)
        s += QLatin1String(" PRIMARY");
}

} // namespace

// Everything that shapes the stored columns and keys, in order; the label is kept
// beside it in the file, so two tables of the same shape stay apart. Made on every open of
// a file: it is built in one string.
QString Layout::signature() const
{
    QString s;
    // Roughly 24 characters per entry are reserved; this is only a capacity hint.
    s.reserve(qsizetype(fields.size() + keys.size()) * 24);
    for (const FieldDef& f : fields) {
        if (!s.isEmpty())
            s += QLatin1Char(';');
        s += f.name + QLatin1Char(' ');
        appendType(s, f.type);
        // A count of 1 is omitted, so only arrays carry "[N]".
        if (f.count != 1)
            s += QLatin1Char('[') + QString::number(f.count) + QLatin1Char(']');
    }
    for (const KeyDef& k : keys) {
        if (!s.isEmpty())
            s += QLatin1Char(';');
        s += QLatin1String("KEY ") + k.name + QLatin1Char(' ');
        appendFlags(s, k.flags);
        s += QLatin1String(" (");
        for (std::size_t i = 0; i < k.fields.size(); ++i) {
            if (i > 0)
                s += QLatin1Char(',');
            // addKey has already checked that each component index names a scalar field.
            s += fields[std::size_t(k.fields[i])].name;
        }
        s += QLatin1Char(')');
    }
    return s;
}

} // namespace platform
