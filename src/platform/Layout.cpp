#include "platform/Layout.h"

namespace platform {

int Layout::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

namespace {

QString typeText(const FieldType_& t)
{
    switch (t.type) {
    case FieldType::Byte:
        return QStringLiteral("BYTE");
    case FieldType::Short:
        return QStringLiteral("SHORT");
    case FieldType::Long:
        return QStringLiteral("LONG");
    case FieldType::Real:
        return QStringLiteral("REAL");
    case FieldType::Decimal:
        return QStringLiteral("DECIMAL(%1,%2)").arg(t.size).arg(t.places);
    case FieldType::String:
        return QStringLiteral("STRING(%1)").arg(t.size);
    case FieldType::Memo:
        return QStringLiteral("MEMO(%1)").arg(t.size);
    }
    return QStringLiteral("?");
}

QString flagsText(unsigned flags)
{
    QStringList parts;
    parts << ((flags & Dup) ? QStringLiteral("DUP") : QStringLiteral("UNIQUE"));
    if (flags & Opt)
        parts << QStringLiteral("OPT");
    if (flags & NoCase)
        parts << QStringLiteral("NOCASE");
    if (flags & Primary)
        parts << QStringLiteral("PRIMARY");
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Everything that shapes the stored columns and keys, in order; the label is kept
// beside it in the file, so two tables of the same shape stay apart.
QString Layout::signature() const
{
    QStringList parts;
    for (const FieldDef& f : fields) {
        QString s = f.name + QLatin1Char(' ') + typeText(f.type);
        if (f.count != 1)
            s += QStringLiteral("[%1]").arg(f.count);
        parts << s;
    }
    for (const KeyDef& k : keys) {
        QStringList components;
        for (int i : k.fields)
            components << fields[i].name;
        parts << QStringLiteral("KEY %1 %2 (%3)")
                     .arg(k.name, flagsText(k.flags), components.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace platform
