// Three indicators of the sample installation computed by every breakdown they allow, each
// table compared with the same figures worked out here from the report records themselves.

#include "PokasFixture.h"

#include "support/SampleInstallation.h"

#include "data/Catalogue.h"
#include "indicators/PokasRun.h"

#include <QTemporaryDir>
#include <QTest>

using namespace indicators;
using pokasfixture::fetch;

namespace {

using Vec = std::array<double, 8>;

// One report record reduced to what the golden sums need: the district code, the institution code,
// the row code, and all 30 data cells as numbers.
struct Rec
{
    int reg = 0;
    int uch = 0;
    int row = 0;
    std::array<double, 30> d{};
};

// Opens the table at path with creation turned off, then collects each record next() yields, in
// the order it yields them, into a vector.
template <class R> std::vector<R> readAll(const QString& path)
{
    platform::Table<R> t(path);
    t.setMayCreate(false);
    t.open();
    t.set();
    std::vector<R> all;
    R r;
    while (t.next(r))
        all.push_back(r);
    return all;
}

std::vector<Rec> reports(const QString& folder, int year, int form)
{
    std::vector<Rec> out;
    for (const dict::otchet& o : readAll<dict::otchet>(SetYearFileNames(folder, year).otchetPath(form))) {
        Rec r{o.CODREG, o.CODUCH, o.UNICODSTR, {}};
        for (int c = 0; c < 30; ++c)
            r.d[c] = o.DATA[c].toDouble();
        out.push_back(r);
    }
    return out;
}

// An indicator worked out by hand: which records feed it and how, and its formula.
struct Golden
{
    // Indicator id, looked up in the store and matched against the breakdown data rows.
    int id;
    int form;
    int row;                                   // the row read (the chosen one)
    // Adds one report record's cells into the indicator columns. Vec is zero-based, so v[0] is
    // indicator column 1.
    std::function<void(const Rec&, Vec&)> add; // the report terms
    // One-based cell of the population form's row-1 records that is added into the indicator. Zero
    // means the indicator has no population term.
    int populationColumn;                      // 0: none
    // One-based indicator column that receives the population. For 101 this is 3, so the
    // population lands in v[2].
    int populationTarget;                      // indicator column of the population
    // Fills the derived columns from the summed ones. It is applied after all adding, totals rows
    // included.
    std::function<void(Vec&)> formula;
};

// Built once on first call and shared by tables_data, tables and rowsBreakdown. Only 101 and 107
// carry a population. With 450 cases and 58000 people, 101's formula gives 450 * 1000 / 58000 =
// 7.76; a zero population gives 0 instead of a division by zero.
const std::vector<Golden>& goldens()
{
    static const std::vector<Golden> g = {
        {101, 12, 1,
         [](const Rec& r, Vec& v) {
             // Indicator column 2 takes report cell 4. 101's formula reads only column 1 and the
             // population in column 3.
             v[0] += r.d[0];
             v[1] += r.d[3];
         },
         2, 3, [](Vec& v) { v[3] = v[2] == 0 ? 0 : v[0] * 1000 / v[2]; }},
        {107, 30, 38, [](const Rec& r, Vec& v) { v[0] += r.d[0]; }, 1, 2,
         [](Vec& v) { v[2] = v[1] == 0 ? 0 : v[0] * 10000 / v[1]; }},
        {108, 30, 38,
         [](const Rec& r, Vec& v) {
             v[0] += r.d[8];
             v[1] += r.d[6];
             v[2] += r.d[7];
         },
         0, 0,
         [](Vec& v) {
             // Worked example: with d[8] = 80, d[6] = 30 and d[7] = 10, column 4 is 40 and column
             // 5 is 80 / 40 = 2.
             v[3] = v[1] + v[2];
             v[4] = v[3] == 0 ? 0 : v[0] / v[3];
         }},
    };
    return g;
}

} // namespace

class TestPokasGolden : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<PokasStore> m_store;
    PokasReference m_ref;

    // The group a record counts in for a breakdown; 0 = none.
    int groupOf(Breakdown b, const Rec& r) const
    {
        // Institution codes above 7000 are folded onto the code below. For example, 7015 counts as
        // institution 15 for institutions and legal entities.
        const int counted = r.uch > 7000 ? r.uch - 7000 : r.uch;
        switch (b) {
        case Breakdown::Districts:
            // Only a district listed in region1 is a group; any other district code yields 0, and
            // the record is dropped.
            return m_ref.region1.count(r.reg) ? r.reg : 0;
        case Breakdown::Institutions:
            return counted;
        case Breakdown::Kinds:
            // Kinds look up the unfolded code, so a 7015 record finds a kind only if 7015 itself
            // is in boln.
            return m_ref.boln.count(r.uch) ? m_ref.boln.at(r.uch).VID : 0;
        case Breakdown::LegalEntities: {
            // The parent is read from characters 3 to 7 of the institution's S field, trimmed. If
            // the institution is unknown or that field is blank, the record counts under the
            // folded institution itself. This local b hides the breakdown parameter.
            const auto b = m_ref.boln.find(counted);
            const QString parent = b == m_ref.boln.end() ? QString() : b->second.S.mid(2, 5).trimmed();
            return parent.isEmpty() ? counted : parent.toInt();
        }
        default:
            return 0;
        }
    }

    // Every other institution of the form's reports, with its district.
    std::vector<std::pair<int, int>> selectionOf(const Golden& g) const
    {
        // The set drops repeated pairs and orders them by institution code. Only odd institution
        // codes are chosen.
        std::set<std::pair<int, int>> chosen;
        for (const Rec& r : reports(m_folder, 2025, g.form))
            if (r.uch % 2)
                chosen.emplace(r.uch, r.reg);
        return {chosen.begin(), chosen.end()};
    }

    // The sums of the records themselves; with a selection only its districts are rows and,
    // unless "Горздрав", only its institutions' reports count (the population always).
    std::map<int, Vec> expected(const Golden& g, Breakdown b, bool gorsdrav,
                                const std::vector<std::pair<int, int>>& selection) const
    {
        std::map<int, Vec> sums;
        std::set<int> selected;
        for (const auto& [uch, reg] : selection)
            selected.insert(uch);
        // Seeding these keys gives every district (or every selected district) and every kind a
        // row, even with no records; it stays all zeros until the formula runs.
        if (b == Breakdown::Districts && !selection.empty())
            for (const auto& [uch, reg] : selection)
                sums[reg];
        else if (b == Breakdown::Districts)
            for (const auto& [code, name] : m_ref.region1)
                sums[code];
        if (b == Breakdown::Kinds)
            for (const auto& [code, name] : m_ref.viduch)
                sums[code];
        // For districts and kinds, a group that was not seeded maps to 0 and is skipped. An
        // example is a district outside the selection. Other breakdowns create their groups as
        // records arrive.
        const auto groupOfRow = [&](const Rec& r) {
            const int k = groupOf(b, r);
            return b == Breakdown::Districts || b == Breakdown::Kinds ? (sums.count(k) ? k : 0) : k;
        };
        // Only records of the chosen row count. Under a selection, a record must belong to a
        // selected institution unless gorsdrav is set.
        for (const Rec& r : reports(m_folder, 2025, g.form))
            if (r.row == g.row && (selected.empty() || gorsdrav || selected.count(r.uch)))
                if (const int k = groupOfRow(r))
                    g.add(r, sums[k]);
        // The population is added only by districts, or with gorsdrav in any breakdown but kinds.
        // It always goes through the same grouping, so it is never narrowed to the selected
        // institutions.
        const bool population =
            g.populationColumn && (b == Breakdown::Districts || (gorsdrav && b != Breakdown::Kinds));
        if (population)
            for (const Rec& r : reports(m_folder, 2025, PopulationForm))
                if (const int k = r.row == 1 ? groupOfRow(r) : 0) // the population terms read row 1
                    sums[k][g.populationTarget - 1] += r.d[g.populationColumn - 1];
        // Totals are summed before they are inserted, so they never count themselves. "districts"
        // holds only the codes below 100.
        Vec all{}, districts{};
        for (const auto& [code, v] : sums)
            for (int c = 0; c < 8; ++c) {
                all[c] += v[c];
                if (code < 100)
                    districts[c] += v[c];
            }
        // Totals rows: by districts, 250 is the sum of all rows and 251 the sum of codes below
        // 100; kinds have only 250; every other breakdown puts the sum of all rows under 20000.
        if (b == Breakdown::Districts) {
            sums[250] = all;
            sums[251] = districts;
        } else if (b == Breakdown::Kinds) {
            sums[250] = all;
        } else {
            sums[20000] = all;
        }
        // The formula runs on the totals too, so a total's rate comes from summed parts, not from
        // averaging rates. For example, 450 / 58000 * 1000 = 7.8, not the mean of the district
        // rates.
        for (auto& [code, v] : sums)
            g.formula(v);
        return sums;
    }

private Q_SLOTS:
    // Copies the sample installation into the temporary folder, then loads the store and reference
    // once. They are shared by every data row.
    void initTestCase()
    {
        m_folder = m_dir.filePath("sample");
        copySampleInstallation(m_folder);
        m_store = std::make_unique<PokasStore>(m_folder);
        m_ref = readPokasReference(m_folder);
    }

    // Breakdowns 1, 3, 4 and 5 are crossed with gorsdrav and the selection. Gorsdrav without a
    // population term changes the sums only through the selection, so such rows exist only when a
    // selection is present.
    void tables_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<bool>("gorsdrav");
        QTest::addColumn<bool>("selection");
        for (const Golden& g : goldens())
            for (int b : {1, 3, 4, 5})
                for (bool gd : {false, true})
                    for (bool sel : {false, true})
                        if (!gd || g.populationColumn || sel)
                            QTest::addRow("%d by %d%s%s", g.id, b, gd ? " Горздрав" : "",
                                          sel ? " selected" : "")
                                << g.id << b << gd << sel;
    }
    void tables()
    {
        const int id = fetch<int>("indicator");
        const Breakdown b = Breakdown(fetch<int>("breakdown"));
        // The id comes from goldens() through tables_data, so find_if always finds an entry.
        const Golden& g =
            *std::find_if(goldens().begin(), goldens().end(), [&](const Golden& x) { return x.id == id; });
        PokasContext ctx;
        ctx.programFolder = m_folder;
        ctx.form = g.form;
        ctx.year = 2025;
        ctx.selection.gorsdrav = fetch<bool>("gorsdrav");
        // Without a selection, an empty list goes both to the runner and to expected(), which then
        // filters nothing.
        const auto selection = fetch<bool>("selection") ? selectionOf(g) : std::vector<std::pair<int, int>>{};
        ctx.selection.setInstitutions(selection);
        PokasRunner runner(*m_store, m_ref, ctx, {});
        PokasRunOptions o;
        o.breakdown = b;
        QS chosen;
        // Only UNICOD of the chosen row is set, naming the row that g.row reads.
        chosen.UNICOD = g.row;
        PokasNotes notes;
        const std::optional<PokasResult> r = runner.compute(*m_store->entry(id), o, chosen, {}, false, notes);
        QVERIFY(r);
        const std::map<int, Vec> want = expected(g, b, ctx.selection.gorsdrav, selection);
        // Every row shown, none more; its cells as the expected values show in the columns' pictures.
        std::set<int> shown;
        for (const QTAB& q : r->rows) {
            shown.insert(q.COD);
            // Each row the runner shows must be an expected group, and each cell must equal the
            // expected value formatted with that column's picture and adaptive flag.
            QVERIFY2(want.count(q.COD), qPrintable(QString::number(q.COD)));
            for (int c = 0; c < r->columnCount; ++c)
                QCOMPARE(q.DATA[c], FormatPokasValue(want.at(q.COD)[c], r->columns.picture[c],
                                                     r->columns.adaptive[c], false));
        }
        for (const auto& [code, v] : want)
            if (b != Breakdown::Districts || m_ref.region1.count(code) || code >= 250)
                QVERIFY2(shown.count(code), qPrintable(QString::number(code)));
        // More than three rows guards against a near-empty table passing trivially.
        QVERIFY(shown.size() > 3);
    }

    // The rows breakdown of indicator 108: every bed profile, and 101's rows with the whole
    // children's population as their common denominator.
    void rowsBreakdown()
    {
        // Default options and an empty chosen row ask for every row of the form. Each row's
        // population is the whole form's row-1 total.
        for (const Golden& g : goldens()) {
            if (g.id == 107)
                continue; // computed by districts and institutions only
            PokasContext ctx;
            ctx.programFolder = m_folder;
            ctx.form = g.form;
            ctx.year = 2025;
            PokasRunner runner(*m_store, m_ref, ctx, {});
            PokasRunOptions o;
            PokasNotes notes;
            const std::optional<PokasResult> r =
                runner.compute(*m_store->entry(g.id), o, QS{}, {}, false, notes);
            QVERIFY(r);
            // The population here is not grouped: it adds cell populationColumn of every row-1
            // record of the population form.
            double population = 0;
            if (g.populationColumn)
                for (const Rec& p : reports(m_folder, 2025, PopulationForm))
                    population += p.row == 1 ? p.d[g.populationColumn - 1] : 0;
            std::map<int, Vec> byRow;
            // Every record of every row goes in, keyed by its row code. No district or selection
            // filter applies here.
            for (const Rec& rec : reports(m_folder, 2025, g.form))
                g.add(rec, byRow[rec.row]);
            // More than 20 rows means the rows breakdown really lists the form's rows.
            QVERIFY(r->rows.size() > 20);
            for (const QTAB& q : r->rows) {
                // A row without records reads an all-zero Vec, so its formula yields zeros.
                Vec v = byRow[q.COD];
                if (g.populationColumn)
                    v[g.populationTarget - 1] = population;
                g.formula(v);
                for (int c = 0; c < r->columnCount; ++c)
                    QCOMPARE(q.DATA[c],
                             FormatPokasValue(v[c], r->columns.picture[c], r->columns.adaptive[c], false));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPokasGolden)
#include "tst_pokasgolden.moc"
