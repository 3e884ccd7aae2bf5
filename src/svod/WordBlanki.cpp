/*
 * Lists the numbered blank-form documents of a folder in the order of its "blanki.txt".
 * readBlankDocuments gathers the folder's ".doc" files (any case) and the list's lines, and hands
 * both to orderBlankDocuments. That function keeps the files whose name starts with a number,
 * takes order and titles from the list's lines, and sorts. refuseBlankYear is the separate year
 * gate, which tells the user when a year has no forms.
 */
#include "svod/WordBlanki.h"

#include "platform/Messages.h"
#include "platform/Table.h"
#include "platform/TxtFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace svod {

namespace {

// The number before the first "." of a name, when it is all digits.
std::optional<int> leadingNumber(const QString& name)
{
    // The text before the first "." is taken, so "30.1.DOC" gives "30". The limit of nine digits
    // keeps toInt from overflowing an int.
    const QString part = name.section(QLatin1Char('.'), 0, 0).trimmed();
    if (part.isEmpty() || part.size() > 9 ||
        !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return part.toInt();
}

} // namespace

bool refuseBlankYear(int year)
{
    if (year >= 2006)
        return false;
    platform::message(QStringLiteral("за ") + QString::number(year) + QStringLiteral(" год бланков нет"));
    return true;
}

std::vector<BlankDocument> orderBlankDocuments(const QStringList& fileNames, const QStringList& blankiLines)
{
    std::vector<BlankDocument> list;
    for (const QString& name : fileNames) {
        // A name without a dot would have its whole name read as the number, so such names are
        // dropped here.
        if (!name.contains(QLatin1Char('.')))
            continue;
        if (const std::optional<int> number = leadingNumber(name))
            list.push_back({name, QString(), *number, 0});
    }
    // Sorting by number gives the unnamed documents their order later. The sort is stable, so
    // documents with the same number keep their file order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.UNICOD < b.UNICOD; });
    // Only non-blank lines advance the count. A line whose number matches no document still uses
    // up its place in the order.
    int count = 0;
    for (const QString& line : blankiLines) {
        if (line.trimmed().isEmpty())
            continue;
        ++count;
        // When two files share a number, as "30.doc" and "30.1.doc" do, only the first of them in
        // number order gets the line's title and order.
        const std::optional<int> number = leadingNumber(line.left(8));
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const auto& d) { return number == d.UNICOD; });
        if (!number || it == list.end())
            continue;
        // If a later line names the same number, it overwrites the order and title set by the
        // earlier one.
        it->N = count;
        it->NAME = line.mid(8, 150).trimmed();
    }
    // The unnamed ones follow every named one, whatever numbers the list's lines reached.
    int next = 0;
    // For example, lines that give orders 1, 2 and 5 make next 5, so two unnamed documents get 6
    // and 7 in number order.
    for (const BlankDocument& d : list)
        next = std::max(next, d.N);
    for (BlankDocument& d : list)
        if (d.N == 0)
            d.N = ++next;
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.N < b.N; });
    return list;
}

std::vector<BlankDocument> readBlankDocuments(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList names;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files))
        if (f.suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0)
            names << f.fileName();
    // When the list file is absent, no line gives a title, and every document is ordered by
    // number.
    const QString list = platform::resolveCaseInsensitive(folder, QStringLiteral("blanki.txt"));
    return orderBlankDocuments(names, QFileInfo(list).isFile() ? platform::readLines(list) : QStringList());
}

} // namespace svod
