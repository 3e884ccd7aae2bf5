#pragma once
// The consolidation choice without its window: the institution list of one form and year,
// its filters (region or group, kinds, city and village, legal entities), the marks, and the
// selection built from them for the procedures the choice starts (SwodChoice.h).
//
// Every event of the window is one call here; the window shows what the model holds.
// Messages ("ТАКИХ ОТЧЕТОВ НЕТ", the question of the indicators) go through
// platform::message.

#include "data/Installation.h"
#include "platform/Diagnostics.h"
#include "svod/SwodChoice.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace svod {

// One entry of the districts and groups list (queue `QSR`), sorted by code.
struct QSR
{
    QString NAME; // at most 25 characters
    int CODREG = 0;
};
using SwodRegions = std::vector<QSR>;

// What the list names its rows from: the installation's institutions, districts and kinds.
struct SwodDirectory
{
    std::unordered_map<int, dict::boln> boln; // by `BOL:UNICOD`
    std::map<int, QString> districts;         // `REG:NAME` by code
    std::map<int, QString> kinds;             // `VID:NAMEUCH` by code
};

// One institution with a report of the form: its code and the district of its first record.
struct Submission
{
    int CODUCH = 0;
    int CODREG = 0;
};

inline constexpr int WholeRegionReport = 20000;  // the stored report of the whole region
inline constexpr int AllDistrictsReport = 20001; // that of all its districts

// The installation's `boln`, `region1` and `viduch`. A table that does not open has had its
// error shown and names nothing.
SwodDirectory readSwodDirectory(const QString& programFolder);
// The institutions with a record in the form's report-data file, by code, each with the
// district of its first record. A missing file holds none (nobody entered the form) and is not
// created; nullopt when the file could not be read (shown).
std::optional<std::vector<Submission>> readSubmissions(const QString& otchetPath);

// The districts of `region1` and then the region (0), "Районы" (251),
// "Ольховск+Верхнеград" (400) and "Муниципальные" (500), sorted by code.
SwodRegions buildSwodRegions(const std::map<int, QString>& districts, const QString& NAMEOBL);

// A row's parts taken from `boln`: name, kind, city/village mark, category and parent
// (characters 1-2 and 3-7 of `BOL:S`), the opening and closing years.
void fillFromBoln(QS& row, const dict::boln& BOL);
// "город", "село", "село*" for the marks 1, 2, 3.
QString cityVillageText(int SEL);
// The parent's kind and city/village mark, or the row's own for a legal entity; a parent
// not in the directory leaves them 0.
void fillParent(QS& row, const SwodDirectory& directory);
// "Город" (`city`) or "Село" switched off while rows are marked: only the rows in a city
// (mark 1), or in a village (2, 3), are unmarked.
void unmarkSettlements(SwodList& rows, bool city);

// The kinds that occur in the list, after "Все виды ЛПУ" with code 0, named as the rows name
// them (cut to 23).
SwodKinds buildSwodKinds(const SwodList& rows);

// The list rows of the submissions (`LoadSubmittedBoln`, without the initial marks):
// named, in district, kind and name order, numbered. "Неверен регион-код лпу" + code goes to
// `diagnostics` once per institution whose district differs from `boln`.
SwodList buildSwodList(const std::vector<Submission>& submissions, const SwodDirectory& directory,
                       const QString& NAMEOBL, platform::Diagnostics& diagnostics);

// The kinds of the kinds combo with their selection: the single kind code, the number of
// kinds selected and the text the combo shows.
struct SwodKindFilter
{
    SwodKinds kinds;
    int code = 0;
    int count = 0;
    QString text = AllKinds;

    // The combo's choice of entry `index`: the first entry ("Все виды ЛПУ") clears the
    // selection; any other toggles its own and the code becomes it when selected, else the
    // first selected kind; the text is "," + name of every selected kind.
    void choose(int index);
    void clear(); // nothing selected, "Все виды ЛПУ"
    // The selection mark of a kind, -1 when the list has no such kind.
    int markOf(int kind) const;
};

// The buttons that start a procedure with the selection.
enum class SwodButton {
    ViewSwod,     // "Сводный отчет F3"
    DesignReport, // "Разрез NEW"
    ViewPokas,    // "Показатели"
    PokazNasel,   // "Комплексные показатели"
};

class SelectSwodModel
{
public:
    explicit SelectSwodModel(QString NAMEOBL);

    // The form and year the list is of (`?LOCGLOBYEAR`, the caption).
    void setForm(int year, int form, const QString& formName);
    int year() const { return m_year; }
    int form() const { return m_form; }
    const QString& formName() const { return m_formName; }
    QString caption() const; // form code, a blank, form name

    // Loading the list: filters cleared, the region code kept when the regions list has it,
    // the initial marks from it (or the remembered institution), kinds and counts built.
    void setRegions(SwodRegions regions);
    void load(SwodList rows);

    // Filter events.
    void chooseRegion(int index); // index into regions(); -1 takes the first
    void chooseKind(int index);   // the kinds combo toggles the entry's selection
    void setGorod(bool on);
    void setSelo(bool on);
    void setUrlica(bool on);
    void setArbitrary(bool on);
    // Marking by hand.
    void toggleMark(int row);
    void markAll();
    void reset();
    // "Выбрать набор": after reset(); `apply` marks the set's members and gives the set's
    // name, or gives nothing when no set was taken.
    void loadSet(const std::function<std::optional<QString>(SwodList&)>& apply);

    // The selection (`BuildSwodSelection`) adjusted for the button; nullopt when the button
    // is abandoned ("ТАКИХ ОТЧЕТОВ НЕТ" has been shown). The region code of the window is
    // kept whatever the callee gets.
    std::optional<SwodHandOff> handOff(SwodButton button);

    // Before "Форма" or a change of year: remembers the one marked institution when it was
    // marked alone, without filters, so that the new list marks it again.
    void rememberForReload();
    int remembered() const { return m_remembered; }

    // State as the window shows it.
    const SwodList& rows() const { return m_rows; }
    const SwodKinds& kinds() const { return m_kind.kinds; }
    const SwodRegions& regions() const { return m_regions; }
    int regionIndex() const; // the entry of the region code, 0 when none
    int regionCode() const { return m_region; }
    const QString& regionName() const { return m_regionName; }
    int kindCode() const { return m_kind.code; }
    int kindsCount() const { return m_kind.count; }
    const QString& kindsText() const { return m_kind.text; }
    bool gorod() const { return m_gorod; }
    bool selo() const { return m_selo; }
    bool urlica() const { return m_urlica; }
    bool arbitrary() const { return m_arbitrary; }
    const QString& setName() const { return m_setName; }
    const QString& NAMEUCH() const { return m_nameUch; }
    const QString& title() const { return m_title; }
    int KOLLPU() const { return int(m_rows.size()); }
    int KOLOTM() const { return m_marked; }
    int KOLUL() const { return m_legalEntities; }

private:
    // `BuildSwodSelection`: false when abandoned.
    bool buildSelection(SwodHandOff& out);
    bool buildForDistrict(SwodHandOff& out);
    bool abandon();
    void titleFromFilters(SwodTitle& marks);
    void fillSelection(SwodHandOff& out);
    void filterBoln();
    void resetFilters(); // `ResetArbitraryMarks`
    void recount();
    void applyKindMarks(QS& row) const;
    bool marksAreTheDistrict(int& outside, int& missing, QString& name) const;

    QString m_NAMEOBL;
    int m_year = 0;
    int m_form = 0;
    QString m_formName;
    SwodRegions m_regions;
    SwodList m_rows;
    SwodKindFilter m_kind;
    int m_region = 0;
    QString m_regionName;
    bool m_gorod = true;
    bool m_selo = true;
    bool m_urlica = false;
    bool m_arbitrary = false;
    QString m_title;
    QString m_setName;
    QString m_nameUch;
    int m_marked = 0;
    int m_legalEntities = 0;
    int m_remembered = 0;
};

} // namespace svod
