#pragma once
// The evaluation of the inter-form controls, shared by both rule sets: the new one
// (`CheckContrMF`, terms in "ContrMF17.tps" with an operation, a constant and the previous
// year) and the one before 2017 (`CheckOtchetContrMF`, terms in "ContrMF.tps", plain cells of
// the working year). A control adds signed cells of one or several forms, groups them by form,
// row and year, and compares the sum with 0, per institution or per district or region.
//
// The two levels differ on purpose in two points: per institution a zero cell drops its whole
// term (no operation, nothing shown), per district it does not; per institution a subtracted
// term is subtracted after its operation (S - (value op k)), per district the operation is
// applied to the already negative sum ((-sum) op k).
//
// Every file is only read; a missing one counts as empty.

#include "controls/CheckContrReading.h"
#include "data/OtchetBulk.h"
#include "data/Rules.h"
#include "data/YearFiles.h"
#include "platform/Decimal.h"
#include "platform/Diagnostics.h"
#include "platform/Progress.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace controls::contrmf {

inline constexpr int GroupTerms = 30; // terms of one form, row and year
inline constexpr int Values = 30;     // values of a report-data record

// `?OPTION1`
enum Level { OneInstitution = 1, Institutions = 2, OneDistrict = 3, Districts = 4, Region = 5 };

// The rule set a run uses.
enum class RuleSet {
    New, // "ContrMF17.tps": operations, constants, the previous year
    Old, // "ContrMF.tps": plain cells of the working year, the sum rounded after every record
};

// The `TermOpCode` of a term: 0 none, 1 "+", 2 "-", 3 "*", 4 "/"; 10 more reads the previous
// year. The operation of a code (the code less 10 from 10 on) and its character.
int operationOf(int code);
bool previousYearOf(int code);
QString operationText(int operation); // "+", "-", "*", "/"; empty for none

// `value op operand`, rounded half away from zero to 2 places, exactly (no step through a
// coarser rounding). An unknown operation leaves the value as it is. Throws
// std::domain_error for a division by 0 and platform::DecimalOverflow.
platform::Decimal applyOperation(platform::Decimal value, int operation, platform::Decimal operand);

// One line of the control list.
struct QSP
{
    int COD = 0;
    bool MARK = false;
    QString NAME;    // 255
    int CODFORM = 0; // the numeric value of `SPI:CODFORM`
    QString FORMA;   // 255
};

// A term record as both term files hold it (the old one with no operation).
struct QS2
{
    int CODFORM = 0;
    int S1 = 0;    // row
    int CODGR = 0; // signed column index in its table
    int ZNAK = 0;  // `TermOpCode`
    platform::Decimal HISLO;
};

// The terms of a control as read from its term file, in key order, with its comparison code.
struct ControlTerms
{
    int id = 0;
    std::optional<int> code; // none without a comparison record
    std::vector<QS2> terms;
};

// One group: the terms of one form, row and year.
struct QS
{
    int CODFORM = 0;
    int S1 = 0;
    std::vector<int> CODGR; // at most 30
    std::vector<int> ZNAK;  // the operation, 0..4
    std::vector<platform::Decimal> HISLO;
    platform::Decimal CODTABL;
    QString CODSTR;
    int SM = 0;
    int YEAR = 0; // 0 the working year, 10 the year before
};

// A control ready to evaluate.
struct Control
{
    int id = 0;
    int code = 0; // 0 when there is no comparison record: never fails
    std::vector<QS> groups;
    bool divisionByZero = false;
};

// The files of a working year (and of the year before).
struct MFFiles
{
    QString programFolder;
    int year = 0;
    QString spisMF;
    QString terms; // "ContrMF17.tps" or "ContrMF.tps"
    QString stroka;
    QString tabl;
    QString yearFolder;
    QString previousYearFolder;

    static MFFiles of(const YearFiles& year, RuleSet set);
    QString reportFile(int form, bool previousYear) const;
};

// The term records of every control of the term file, by control number.
class TermFile
{
public:
    static TermFile read(const QString& path, RuleSet set);
    const ControlTerms* find(int id) const;

private:
    std::map<int, ControlTerms> m_controls;
};

// The text of a rule whose term columns fall outside 1..30; empty when they are all in it.
QString columnFault(const ControlTerms& terms);

// The forms whose rows a list needs, read once.
class FormRows
{
public:
    explicit FormRows(QString strokaPath) : m_path(std::move(strokaPath)) {}
    const controls::RowIndex& of(int form);

private:
    QString m_path;
    std::vector<std::pair<int, controls::RowIndex>> m_forms;
};

// The list's formula text: "+ф12т1000с1г3-ф30т2100с5г4>= 0".
QString listFormula(const ControlTerms& terms, const controls::TableIndex& tables, FormRows& rows, int year);

// What a list build keeps: the new rule set's two modes (1 the inter-form controls proper,
// whose names begin with "Формы", 0 all the others) and its form filter (0 = every form;
// "12" stands for the forms 121 to 125); the old rule set lists every control.
struct ListFilter
{
    std::optional<int> mode;
    int form = 0;
};

struct ListBuild
{
    std::vector<QSP> list; // by form, then number
    int read = 0;          // records of the control list read
};

// Names of the inter-form controls proper begin with this.
bool isInterFormName(const QString& name);

// The controls of `SpisMF` that are not switched off and pass the filter, with their formula
// texts. A control whose term columns fall outside 1..30 is told and left out.
ListBuild loadList(const MFFiles& files, RuleSet set, const ListFilter& filter,
                   platform::Diagnostics& diagnostics);

// Groups the terms (a 31st term of a group gives "ПЕРЕПОЛНЕНИЕ ГРАФ. Контроль N" and is
// dropped) and fills each group's table, row code and offset. A division by a constant 0 is
// told once and leaves the control without results.
Control makeControl(const ControlTerms& terms, const controls::TableIndex& tables, FormRows& rows,
                    platform::Diagnostics& diagnostics);

// Who a run is for.
struct Choice
{
    int level = Institutions;
    int district = 0; // level 3
    QString districtName;
    int institution = 0; // level 1
    QString institutionName;
};

// One evaluated institution or district.
struct QS1
{
    int CODUCH = 0;
    QString UCH; // 35
    QString O;   // "ОШИБКА" when the control failed
    platform::Decimal SUM1;
    QString S; // the computation, 300
};

// One failure of a run.
struct QS11
{
    int CODCONTR = 0;
    int CODUCH = 0;
    QString UCH;
    QString O;
    platform::Decimal SUM1;
    QString S;
    QString NAMECONTR;  // the control's name
    QString NAMECONTR1; // its formula text
};

// The name of the whole region: the `region1` entry 250, else the fixed name.
QString regionName(const controls::InstallationNames& names);

// The report-data files a run reads, each opened once for the whole run (not once a group), and
// read by row, or by institution and row, with only the values a group's terms take. Every
// pass is one statement: one state of its file. A file that is not there reads as empty.
class ReportFiles
{
public:
    ReportFiles();
    ~ReportFiles();
    ReportFiles(const ReportFiles&) = delete;
    ReportFiles& operator=(const ReportFiles&) = delete;

    // The records of the group's row (of `institution` alone when it is not 0), with CODREG,
    // CODUCH and the group's columns set; the other values are 0.
    void readGroup(const QString& path, const QS& group, int institution,
                   const std::function<void(const dict::otchet&)>& take);

private:
    std::map<QString, std::unique_ptr<dict::OtchetRowRead>> m_files;
};

// Without `reports` the evaluation opens the files it reads for itself.
std::vector<QS1> evaluateByUch(const Control& control, const MFFiles& files, const Choice& choice,
                               const controls::InstallationNames& names, RuleSet set,
                               ReportFiles* reports = nullptr);
std::vector<QS1> evaluateByReg(const Control& control, const MFFiles& files, const Choice& choice,
                               const controls::InstallationNames& names, RuleSet set,
                               ReportFiles* reports = nullptr);
std::vector<QS1> evaluate(const Control& control, const MFFiles& files, const Choice& choice,
                          const controls::InstallationNames& names, RuleSet set,
                          ReportFiles* reports = nullptr);

// Every marked control in list order; the failures sorted by control number, name, code and
// computation. Its messages ("Контроль N  не найден", the overflow of a group, a division by
// 0) go to `diagnostics`.
std::vector<QS11> runMarked(const std::vector<QSP>& list, const MFFiles& files, const Choice& choice,
                            RuleSet set, platform::Progress& progress, platform::Diagnostics& diagnostics);

} // namespace controls::contrmf
