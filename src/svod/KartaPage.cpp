/*
 * Builds the district map page as a list of HTML lines and writes it to index.html. kartaValues
 * first turns the rank table's bounds and rows into rounded bounds and per-district values.
 * kartaPage then writes the head, the optional title, a spacer table, the map block with a
 * coloured picture layer for each district whose value falls in a range, the names layer, the
 * legend and the value table, passing every text from data through htmlText. kartaRange picks a
 * district's colour folder, and writeKartaPage reports a file error instead of throwing it.
 */
#include "svod/KartaPage.h"

#include "platform/Codepage.h"
#include "platform/ErrorReporter.h"
#include "platform/TxtFile.h"
#include "shell/SelectListTables.h"

#include <QDir>

using platform::Decimal;
using shell::cutRight;

namespace svod {

namespace {

// The map's layers stand in one block at the page's 0, 30 px: the district pictures (all of
// one size) stacked over each other, and the names layer 3 px higher. The names layer stays
// in the block's flow, so that the block is as high as the map and what follows it in the
// block (the legend and the regional value) comes below the map, where no layer covers it,
// whatever size the installation's pictures have.
const QString MapBlock = QStringLiteral("position:absolute; left:0px; top:30px; width:100%;");

// Left and top are pixels and the width is a percentage; e.g. ("absolute", 15, 0, 90) gives
// "position:absolute; left:15px; top:0px; width:90%; visibility:visible; z-index:1000;".
QString layerStyle(const char* position, int left, int top, int width, bool visible = true)
{
    return QStringLiteral("position:%1; left:%2px; top:%3px; width:%4%; visibility:%5; z-index:1000;")
        .arg(QLatin1String(position))
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(visible ? QStringLiteral("visible") : QStringLiteral("hidden"));
}

// Font 2 gives H4 and 3 gives H3; any other value, 1 included, falls back to H5.
QString titleLine(const QString& title, int font)
{
    const QString t = htmlText(cutRight(title));
    switch (font) {
    case 2:
        return QStringLiteral("<H4 align=center>") + t + QStringLiteral("</H4>");
    case 3:
        return QStringLiteral("<H3 align=center>") + t + QStringLiteral("</H3>");
    default:
        return QStringLiteral("<H5 align=center colspan=5>") + t + QStringLiteral("</H5>");
    }
}

// A district whose value is zero or below, or that lies in no range, gets no layer. The picture is
// Images/<scheme>/<range>/<district>.gif, e.g. district 7 in range 3 of scheme 2 gives
// Images/2/3/7.gif.
void districtLayers(QStringList& out, const KartaValues& v, int scheme)
{
    for (int d = 1; d <= KartaDistricts; ++d) {
        const Decimal value = v.districts[std::size_t(d - 1)];
        const int k = value > Decimal() ? kartaRange(v, value) : 0;
        if (k == 0)
            continue;
        out << QStringLiteral(
                   "<div id=\"Layer%1\" style=\"%2\"><img src=\"Images/%3/%4/%1.gif\" width=\"90%\"></div>")
                   .arg(d)
                   .arg(layerStyle("absolute", 15, 0, 90))
                   .arg(scheme)
                   .arg(k);
    }
}

// The value table's layer; without the table it is written empty and hidden, so that its
// closing line "</Table></div>" always closes what it opened.
void valueTable(QStringList& out, const KartaValues& v, const std::map<int, QString>& names, bool shown)
{
    // The div and the table open even when hidden; kartaPage writes their shared closing line
    // right after this call.
    out << QStringLiteral("<div id=\"Layer28\" style=\"%1\">").arg(layerStyle("absolute", 25, 5, 96, shown));
    out << QStringLiteral(
        "<TABLE  width=10% valign=bottom align=right border=1 CELLSPACING=0 CELLPADDING=0>");
    if (!shown)
        return;
    // The districts the installation names, by their codes.
    for (const auto& [d, name] : names) {
        if (d < 1 || d > KartaDistricts)
            continue;
        out << QStringLiteral("<TR><TD align=center><I><font Size=1>") + htmlText(cutRight(name)) +
                   QStringLiteral("</FONT></I></TD><TD align=center><font Size=1>") +
                   v.districts[std::size_t(d - 1)].toPlain() + QStringLiteral("</FONT></TD></TR>");
    }
}

// The table is always opened and closed here; the legend row holds one cell per range, with its
// picture and its two bounds.
void legend(QStringList& out, const KartaValues& v, const KartaOptions& o)
{
    out << QStringLiteral("<TABLE width=80% valign=bottom align=left border=1>");
    if (o.legend) {
        out << QStringLiteral("  <TR><TD align=left>");
        for (int k = 1; k <= v.count; ++k) {
            if (k > 1)
                out << QStringLiteral("  <TD align=left>");
            out << QStringLiteral("   <img src=\"Images/%1/%2/legend.gif\" width=\"20\">")
                       .arg(o.scheme)
                       .arg(k);
            // Range k shows bounds 2k-2 and 2k-1; e.g. k = 3 shows bounds[4] and bounds[5].
            out << QStringLiteral("    <B>") + v.bounds[std::size_t(2 * k - 2)].toPlain() +
                       QStringLiteral("</B> - <B>") + v.bounds[std::size_t(2 * k - 1)].toPlain() +
                       QStringLiteral("</B>");
            // The cell of the last range also closes the row.
            out << (k < v.count ? QStringLiteral("  </TD>") : QStringLiteral("  </TD></TR>"));
        }
    }
    if (o.regional) {
        out << QStringLiteral("  <TR><TD align=center colspan=5>");
        out << QStringLiteral("   Показатель по области <B> ") + v.regional.toPlain() +
                   QStringLiteral("</B>");
        out << QStringLiteral("  </TD></TR>");
    }
    out << QStringLiteral("</TABLE>");
}

} // namespace

// Bounds past the tenth are ignored, and bounds of zero or below stay zero. A row with a value of
// zero or below or a district code outside 1..26 leaves that district at zero, and a later row for
// the same district overwrites an earlier one.
KartaValues kartaValues(const std::vector<Decimal>& bounds, Decimal regional, int count, const QString& title,
                        const std::vector<RangRow>& rows)
{
    KartaValues v;
    for (std::size_t i = 0; i < bounds.size() && i < v.bounds.size(); ++i)
        if (bounds[i] > Decimal())
            v.bounds[i] = bounds[i].round(2);
    for (const RangRow& q : rows)
        if (q.DATES > Decimal() && q.CODREG >= 1 && q.CODREG <= KartaDistricts)
            v.districts[std::size_t(q.CODREG - 1)] = q.DATES.round(2);
    v.regional = regional;
    // The legend shows at least one range; e.g. a count of 0 becomes 1.
    v.count = std::clamp(count, 1, RangMaxRanges);
    v.title = title;
    return v;
}

// Every RangMaxRanges range is scanned, not only `count`, and the first range holding the value
// wins where ranges overlap. A range left at zero bounds holds only the value 0.
int kartaRange(const KartaValues& v, Decimal value)
{
    for (int k = 1; k <= RangMaxRanges; ++k)
        if (v.bounds[std::size_t(2 * k - 2)] <= value && value <= v.bounds[std::size_t(2 * k - 1)])
            return k;
    return 0;
}

QString htmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // The five characters of HTML markup become named or numeric entities and skip the encoding
    // test below.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            continue;
        case u'<':
            out += QStringLiteral("&lt;");
            continue;
        case u'>':
            out += QStringLiteral("&gt;");
            continue;
        case u'"':
            out += QStringLiteral("&quot;");
            continue;
        case u'\'':
            out += QStringLiteral("&#39;");
            continue;
        default:
            break;
        }
        // A surrogate pair is taken as one code point, so it is tested and referenced whole; e.g.
        // U+1F600 becomes "&#128512;", and a tab (below 0x20) becomes "&#9;".
        char32_t code = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            width = 2;
        }
        const QString one = text.mid(i, width);
        if (code < 0x20 || !platform::canEncode(one, platform::Codepage::Windows1251))
            out += QStringLiteral("&#%1;").arg(quint32(code));
        else
            out += one;
        // Steps past the low surrogate of a pair, which was handled together with its high one.
        i += width - 1;
    }
    return out;
}

QStringList kartaPage(const KartaValues& v, const KartaOptions& o, const std::map<int, QString>& names)
{
    QStringList out{
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<META http-equiv=Content-Type content=text/html;charset=windows-1251>"),
        QStringLiteral("<!--<SCRIPT language=\"JavaScript\" src=\"script_my.js\">"),
        QStringLiteral("</SCRIPT>-->"),
        QStringLiteral("<TITLE>") + htmlText(cutRight(v.title)) + QStringLiteral("</TITLE>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY>"),
    };
    if (o.title)
        out << titleLine(v.title, o.font);
    // An empty spacer table placed ahead of the absolutely positioned map block.
    out << QStringLiteral("<TABLE width=78% height=62% valign=bottom align=center border=0><TR><TD "
                          "height=60%></TD></TR></TABLE>");
    // Opens the map block; the "</div>" after the legend closes it, so the legend stays inside the
    // block's flow below the map.
    out << QStringLiteral("<div id=\"Map\" style=\"%1\">").arg(MapBlock);
    districtLayers(out, v, o.scheme);
    out << QStringLiteral(
               "<div id=\"Layer27\" style=\"%1\"><img src=\"Images/name_r.gif\" width=\"90%\"></div>")
               .arg(layerStyle("relative", 15, -3, 90));
    // With neither the legend nor the regional value, no legend table is written at all.
    if (o.legend || o.regional)
        legend(out, v, o);
    out << QStringLiteral("</div>");
    valueTable(out, v, names, o.table);
    // Closes the value table and its Layer28 div opened in valueTable, in both the shown and the
    // hidden case.
    out << QStringLiteral("</Table></div>");
    out << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return out;
}

bool writeKartaPage(const QString& folder, const QStringList& lines)
{
    // Only platform::FileError is caught; the page counts as written only when no such error was
    // thrown.
    try {
        platform::writeWholeLines(QDir(folder).filePath(QStringLiteral("index.html")), lines);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return false;
    }
    return true;
}

} // namespace svod
