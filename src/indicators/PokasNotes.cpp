/*
 * Collects what a run reports and turns it into message lines. Free texts keep their first-seen
 * order without repeats, while four std::set groups gather codes; lines() puts the texts first,
 * then one line per non-empty group, each a fixed prefix followed by its codes. show() takes those
 * lines, empties the collector and puts at most 30 of them in one warning box.
 */
#include "indicators/PokasNotes.h"

#include "platform/Messages.h"

namespace indicators {

namespace {

QString codeList(const QString& text, const std::set<int>& codes)
{
    QStringList parts;
    for (int c : codes)
        parts.append(QString::number(c));
    // The codes follow the prefix directly, comma separated in the set's ascending order: {7, 3}
    // under prefix P gives "P3, 7".
    return text + parts.join(QStringLiteral(", "));
}

} // namespace

void PokasNotes::add(const QString& text)
{
    if (!m_texts.contains(text))
        m_texts.append(text);
}

void PokasNotes::missingDistrict(int code)
{
    m_districts.insert(code);
}

void PokasNotes::missingMdvDistrict(int code)
{
    m_mdvDistricts.insert(code);
}

void PokasNotes::missingKind(int code)
{
    m_kinds.insert(code);
}

void PokasNotes::missingInstitution(int code)
{
    m_institutions.insert(code);
}

bool PokasNotes::isEmpty() const
{
    return m_texts.isEmpty() && m_districts.empty() && m_mdvDistricts.empty() && m_kinds.empty() &&
           m_institutions.empty();
}

QStringList PokasNotes::lines() const
{
    QStringList out = m_texts;
    if (!m_districts.empty())
        out.append(codeList(QStringLiteral("Нет в справочнике района"), m_districts));
    if (!m_mdvDistricts.empty())
        out.append(codeList(QStringLiteral("REG"), m_mdvDistricts));
    if (!m_kinds.empty())
        out.append(codeList(QStringLiteral("Нет в справочнике вида ЛПУ"), m_kinds));
    if (!m_institutions.empty())
        out.append(codeList(QStringLiteral("Ошибка код ЛПУ--"), m_institutions));
    return out;
}

void PokasNotes::clear()
{
    m_texts.clear();
    m_districts.clear();
    m_mdvDistricts.clear();
    m_kinds.clear();
    m_institutions.clear();
}

void PokasNotes::show()
{
    const QStringList all = lines();
    // Cleared before the early return, so the collector is empty after every call to show, whether
    // or not a box appears.
    clear();
    if (all.isEmpty())
        return;
    // A box stays readable: the rest is counted in its last line.
    constexpr int MaxLines = 30;
    QStringList shown = all.mid(0, MaxLines);
    // With 45 lines, the first 30 are shown and a 31st line counts the remaining 15.
    if (all.size() > MaxLines)
        shown.append(QStringLiteral("... и ещё %1").arg(all.size() - MaxLines));
    platform::message(shown.join(QLatin1Char('|')), QStringLiteral("Показатели"), platform::Icon::Warning);
}

} // namespace indicators
