/*
 * Compares the institutions that reported a form in a year with those that reported it the year
 * before, and prints both lists. `readPolnotaPrevYear` reads the two years' report-data files
 * through `SetYearFileNames`, plus the names through `readPolnotaNames`, and passes everything to
 * `comparePolnotaPrevYear`. That function turns each year into a set of codes, counts both sets,
 * and keeps, named and sorted, the entries of one year whose code the other year's set lacks.
 * `composePolnotaPrevYear` lays the two lists out one under the other on upright A4 pages. It does
 * this through a private `Composer` that owns a `PageWriter` and moves its position down one line
 * at a time.
 */
#include "controls/BrowsePolnotaPrevYear.h"

#include "data/YearFiles.h"
#include "platform/PrintPager.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <set>
#include <tuple>

using namespace platform;

namespace controls {

namespace {

// The widths in characters that district, kind and institution names are cut to before `cutRight`;
// they match the sizes noted on `PolnotaInstitution`.
constexpr int DistrictSize = 30;
constexpr int KindSize = 15;
constexpr int NameSize = 50;

// Code 0 is skipped and repeated codes collapse, so the set's size counts distinct institutions:
// entries 5, 5, 0, 7 give a count of 2.
std::set<int> codesOf(const std::vector<dict::ReportedInstitution>& reported)
{
    std::set<int> codes;
    for (const dict::ReportedInstitution& r : reported)
        if (r.CODUCH != 0)
            codes.insert(r.CODUCH);
    return codes;
}

// A code missing from `names` gives an empty string, not the code as text.
QString nameFrom(const std::map<int, QString>& names, int code, int size)
{
    const auto it = names.find(code);
    return it == names.end() ? QString() : shell::cutRight(it->second.left(size));
}

// The institutions of `reported` whose codes `other` lacks, named.
std::vector<PolnotaInstitution> missingFrom(const std::vector<dict::ReportedInstitution>& reported,
                                            const std::set<int>& other, const PolnotaNames& names)
{
    std::vector<PolnotaInstitution> out;
    for (const dict::ReportedInstitution& r : reported) {
        // Each entry of `reported` is tested on its own, so an institution listed twice in one
        // file and absent from `other` appears twice in the result.
        if (r.CODUCH == 0 || other.count(r.CODUCH))
            continue;
        PolnotaInstitution q;
        q.CODUCH = r.CODUCH;
        // The district starts as the report file's and is replaced by the dictionary's when the
        // institution is in `boln`; an institution not found there keeps the file's district, an
        // empty name and kind 0.
        q.CODREG = r.CODREG;
        if (const auto bol = names.boln.find(r.CODUCH); bol != names.boln.end()) {
            q.NAZV = shell::cutRight(bol->second.NAZV.left(NameSize));
            q.CODREG = bol->second.CODREG;
            q.VID = bol->second.VID;
            q.NAMEUCH = nameFrom(names.viduch, q.VID, KindSize);
        }
        // Looked up after the possible replacement, so the district name follows the dictionary's
        // district rather than the file's.
        q.NAMEREG = nameFrom(names.region1, q.CODREG, DistrictSize);
        out.push_back(q);
    }
    return out;
}

} // namespace

PolnotaPrevYear comparePolnotaPrevYear(const std::vector<dict::ReportedInstitution>& thisYear,
                                       const std::vector<dict::ReportedInstitution>& lastYear,
                                       const PolnotaNames& names)
{
    const std::set<int> now = codesOf(thisYear);
    const std::set<int> before = codesOf(lastYear);
    PolnotaPrevYear out;
    out.KOLNEW = int(now.size());
    out.KOLOLD = int(before.size());
    out.QS = missingFrom(thisYear, before, names);
    out.QO = missingFrom(lastYear, now, names);
    // Both sorts are stable, so entries with equal keys keep their file order. The new list is
    // ordered by the text of the district name and the dropped list by district code, so the two
    // orders can differ.
    std::stable_sort(out.QS.begin(), out.QS.end(),
                     [](const PolnotaInstitution& a, const PolnotaInstitution& b) {
                         return std::tie(a.NAMEREG, a.VID) < std::tie(b.NAMEREG, b.VID);
                     });
    std::stable_sort(out.QO.begin(), out.QO.end(),
                     [](const PolnotaInstitution& a, const PolnotaInstitution& b) {
                         return std::tie(a.CODREG, a.VID) < std::tie(b.CODREG, b.VID);
                     });
    return out;
}

PolnotaPrevYear readPolnotaPrevYear(const QString& programFolder, int year, int form, const QString& formName)
{
    const auto thisYear =
        dict::readReportedInstitutions(SetYearFileNames(programFolder, year, form).PATHOTCHET);
    // For year 0 there is no earlier year to read, so every institution of the year counts as new
    // and the dropped list stays empty.
    const auto lastYear =
        year > 0 ? dict::readReportedInstitutions(SetYearFileNames(programFolder, year - 1, form).PATHOTCHET)
                 : std::vector<dict::ReportedInstitution>{};
    PolnotaPrevYear out = comparePolnotaPrevYear(thisYear, lastYear, readPolnotaNames(programFolder));
    out.year = year;
    out.form = form;
    out.formName = formName;
    return out;
}

namespace {

const PrintFont TitleFont{10, true};
const PrintFont HeadingFont{8, true};
const PrintFont TextFont{8, false};
// The gap in the page's units: two gaps below the title, half a gap under the heading rule, a
// quarter gap between lines, and one gap trimmed from every column so that neighbouring texts do
// not touch.
constexpr double Gap = 40;
// Columns "Район", "Учреждение" and "Год", in thousandths of an inch; "Вид ЛПУ" takes the rest
// of the width of an A4 page upright, so that the kind's 15 characters end on the paper.
constexpr double ColumnWidth[3] = {2000, 3600, 500};

class Composer
{
public:
    Composer(const TextMeasurer& measurer, const QDateTime& at)
        : m_w(PageFormat::a4(QPageLayout::Portrait), measurer, at)
    {
    }

    void title(const QString& text) { m_w.addParagraph(text, TitleFont, 2 * Gap); }

    void headings()
    {
        line({QStringLiteral("Район"), QStringLiteral("Учреждение"), QStringLiteral("Год"),
              QStringLiteral("Вид ЛПУ")},
             HeadingFont);
        m_w.addRule(m_w.left(), m_w.right(), m_w.y());
        m_w.advance(Gap / 2);
    }

    void institutions(const std::vector<PolnotaInstitution>& list, int year)
    {
        for (const PolnotaInstitution& q : list)
            line({q.NAMEREG, q.NAZV, QString::number(year), q.NAMEUCH}, TextFont);
    }

    void dashes() { line({QString(70, QLatin1Char('-'))}, TextFont); }

    PrintDocument finish() { return m_w.finish(); }

private:
    void line(const QStringList& texts, const PrintFont& font)
    {
        const double height = m_w.measurer().lineHeight(font);
        // A new page is started only when the line does not fit and something is already on the
        // page, so a line taller than the free space still goes onto an empty page instead of
        // breaking again and again.
        if (!m_w.fits(height) && !m_w.pageIsEmpty())
            m_w.newPage();
        double x = m_w.left();
        for (int c = 0; c < texts.size(); ++c) {
            // A single text (the dashes) spans from the left margin to the right one, and the
            // fourth column takes whatever remains after the first three. With the widths 2000,
            // 3600 and 500, the kind column starts 6100 units right of the left margin.
            const double width = texts.size() == 1 || c == 3 ? m_w.right() - x : ColumnWidth[c];
            m_w.add(m_w.clipped(texts[c], x, width - Gap, font));
            x += width;
        }
        m_w.advance(height + Gap / 4);
    }

    PageWriter m_w;
};

} // namespace

PrintDocument composePolnotaPrevYear(const PolnotaPrevYear& lists, const TextMeasurer& measurer,
                                     const QDateTime& printedAt)
{
    Composer c(measurer, printedAt);
    c.title(QStringLiteral("Полнота отчета по форме: ") + QString::number(lists.form) + QLatin1Char(' ') +
            shell::cutRight(lists.formName));
    c.headings();
    // New institutions are printed with the working year, dropped ones with the year before, and
    // each list gets its own headings.
    c.institutions(lists.QS, lists.year);
    c.dashes();
    c.headings();
    c.institutions(lists.QO, lists.year - 1);
    return c.finish();
}

} // namespace controls
