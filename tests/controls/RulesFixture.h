#pragma once
// A small installation for the inter-table row and inter-form controls: three districts (3
// holds no institution), three institutions, and the form descriptions of 2025 (and of 2024
// when asked): form 12 with table 1000 (offset 3, 4 columns) and table 2000 (offset 2,
// 3 columns), form 14 with table 2000 (offset 1, 5 columns), form 30 with table 2100
// (offset 2, 6 columns). Rows of form 12: 5 "1.0" and 6 "2.0" in 1000, 105 "10" in 2000;
// row 7 "5" of form 30, row 3 "3" of form 14. Reports are written by the tests.
//
//   RulesFixture f;
//   f.report(2025, 12, {f.row(101, 1000, 5, {"7"}), f.row(101, 2000, 105, {"6"})});
//   const YearFiles y = f.year(2025);

#include "controls/ControlFixture.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "data/Rules.h"
#include "data/YearFiles.h"
#include "support/TempFolder.h"

#include <QStringList>
#include <initializer_list>

namespace rulesfixture {

using fixture::dec;
using platform::Decimal;

inline int districtOf(int institution)
{
    return institution / 100;
}

// The form descriptions a fixture writes.
enum class Forms {
    RowControls, // as the header says
    // Form 12 table 1000 without descriptive columns (8 columns), rows 1 "1" and 5 "5"; form 30
    // table 2100 (offset 2, 6 columns), rows 5 "5" and 7 "7".
    InterForm,
};

struct RulesFixture
{
    TempFolder dir;
    Forms forms;

    explicit RulesFixture(std::initializer_list<int> years = {2025}, Forms forms = Forms::RowControls)
        : forms(forms)
    {
        std::vector<dict::region1> districts;
        for (auto [code, name] : {std::pair{1, "Береговой"}, {2, "Заозерный"}, {3, "Пустой"}}) {
            dict::region1 r;
            r.CODREG = code;
            r.NAME = QString::fromUtf8(name);
            districts.push_back(r);
        }
        dir.writeRecords<dict::region1>(QStringLiteral("REGION1"), districts);
        std::vector<dict::boln> institutions;
        for (auto [code, name] : {std::pair{101, "ЦРБ один"}, {102, "УБ два"}, {201, "ЦРБ три"}}) {
            dict::boln b;
            b.UNICOD = code;
            b.CODREG = districtOf(code);
            b.VID = 1;
            b.NAZV = QString::fromUtf8(name);
            institutions.push_back(b);
        }
        dir.writeRecords<dict::boln>(QStringLiteral("BOLN"), institutions);
        for (int y : years)
            describeYear(y);
    }

    void describeYear(int y)
    {
        const YearFiles files = year(y);
        dir.yearFolder(y);
        std::vector<dict::tabl> tables;
        int id = 0;
        using Table = std::tuple<int, int, int, int>; // form, table, offset, columns
        const std::vector<Table> rowControlTables{
            {12, 1000, 3, 4}, {12, 2000, 2, 3}, {14, 2000, 1, 5}, {30, 2100, 2, 6}};
        const std::vector<Table> interFormTables{{12, 1000, 0, 8}, {30, 2100, 2, 6}};
        for (auto [form, table, sm, a] : forms == Forms::InterForm ? interFormTables : rowControlTables) {
            dict::tabl t;
            t.UNICODT = ++id;
            t.CODFORM = form;
            t.CODTABL = table;
            t.SM = sm;
            t.A = a;
            t.NAME = QStringLiteral("Таблица %1").arg(table);
            tables.push_back(t);
        }
        dir.writeRecords<dict::tabl>(files.PATHTABL.mid(dir.path().size() + 1), tables);
        std::vector<dict::stroka> rows;
        using Row = std::tuple<int, int, int, int, const char*>; // form, table, id, number, code
        const std::vector<Row> rowControlRows{{12, 1000, 5, 1, "1.0"},
                                              {12, 1000, 6, 2, "2.0"},
                                              {12, 2000, 105, 3, "10"},
                                              {30, 2100, 7, 1, "5"},
                                              {14, 2000, 3, 1, "3"}};
        const std::vector<Row> interFormRows{
            {12, 1000, 1, 1, "1"}, {12, 1000, 5, 2, "5"}, {30, 2100, 5, 1, "5"}, {30, 2100, 7, 2, "7"}};
        for (auto [form, table, id, number, code] :
             forms == Forms::InterForm ? interFormRows : rowControlRows) {
            dict::stroka s;
            s.UNICOD = id;
            s.CODFORM = form;
            s.CODTABL = table;
            s.NUMBER = number;
            s.CODSTR = QString::fromUtf8(code);
            s.NAME = QStringLiteral("Строка %1").arg(QString::fromUtf8(code));
            rows.push_back(s);
        }
        dir.writeRecords<dict::stroka>(files.PATHSTROKA.mid(dir.path().size() + 1), rows);
    }

    YearFiles year(int y) const { return SetYearFileNames(dir.path(), y); }
    QString relative(const QString& path) const { return path.mid(dir.path().size() + 1); }

    // A report row of an institution: values by column position, "" for 0.
    static dict::otchet row(int institution, int table, int id, const QStringList& values)
    {
        dict::otchet r;
        r.CODUCH = institution;
        r.CODREG = districtOf(institution);
        r.CODTAB = table;
        r.UNICODSTR = id;
        for (int i = 0; i < values.size(); ++i)
            r.DATA[i] = values[i].isEmpty() ? Decimal() : dec(values[i]);
        return r;
    }

    void report(int y, int form, const std::vector<dict::otchet>& rows)
    {
        dir.writeRecords<dict::otchet>(relative(year(y).otchetPath(form)), rows);
    }

    // An inter-form control of the list of a year.
    void control(int y, int id, const QString& name, const QString& form = QStringLiteral("12"), int off = 0)
    {
        dict::SpisMF s;
        s.ID = id;
        s.COMENT = name;
        s.CODFORM = form;
        s.OTKL = off;
        dir.writeRecords<dict::SpisMF>(relative(year(y).PATHSPISMF), {s});
    }

    // A term of the new rule set: form 0 is the comparison record (its code in `codgr`).
    static dict::ContrMF18 term(int control, int form, int row, int codgr, int znak = 0,
                                const QString& hislo = QStringLiteral("0"))
    {
        dict::ContrMF18 t;
        t.IDCONTR = control;
        t.CODFORM = form;
        t.UNICODSTR = row;
        t.CODGR = codgr;
        t.ZNAK = znak;
        t.HISLO = dec(hislo);
        return t;
    }
    // The terms of the new rule set, numbered on from those already written.
    void terms(int y, std::vector<dict::ContrMF18> records)
    {
        const QString path = relative(year(y).PATHCONTRMF18);
        const int first = dir.exists(path) ? int(dir.readRecords<dict::ContrMF18>(path).size()) : 0;
        for (size_t i = 0; i < records.size(); ++i)
            records[i].ID = first + int(i) + 1;
        dir.writeRecords<dict::ContrMF18>(path, records);
    }
    // The same terms in the term file of the old rule set.
    void oldTerms(int y, const std::vector<dict::ContrMF18>& records)
    {
        const QString path = relative(year(y).PATHCONTRMF);
        const int first = dir.exists(path) ? int(dir.readRecords<dict::ContrMF>(path).size()) : 0;
        std::vector<dict::ContrMF> old;
        for (const dict::ContrMF18& r : records)
            old.push_back({first + int(old.size()) + 1, r.IDCONTR, r.CODFORM, r.UNICODSTR, r.CODGR});
        dir.writeRecords<dict::ContrMF>(path, old);
    }
};

} // namespace rulesfixture
