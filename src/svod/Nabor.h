#pragma once
// Institution sets ("наборы") without their windows: the saved sets of the installation
// (`Nabor` in the program folder), marking a set's members in the consolidation choice,
// the members without a report, the editor's institution list, its filters and marks, and
// storing a set.
//
// Statements on `Nabor` throw platform::FileError; the windows show it where the step gives
// up.

#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"
#include "svod/SelectSwodModel.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace svod {

inline constexpr int NaborCapacity = 250;      // codes of one set
inline constexpr int NaborHighestNumber = 999; // the set list shows three digits

// One saved set (queue `QN`), the list sorted by number.
struct QN
{
    int ID = 0;
    QString NAME;
    std::vector<int> IDLPU; // the members, up to the first 0
};
using NaborList = std::vector<QN>;

// The disk name of `Nabor` in the program folder.
QString naborPath(const QString& programFolder);

// Every set, by number. A missing table holds none (it is not created).
NaborList readNabor(const QString& programFolder);

// `SelectNabor`'s marks: every row of the list is unmarked, then marked when one of the
// set's codes equals its code, or its code minus 7000 for codes above 7000.
void markSetMembers(SwodList& rows, const QN& set);

// One member without a report (queue `QU` of "Нет отчетов"), sorted by code.
struct QUN
{
    int IDLPU = 0;
    QString NAMER; // district, "???" when not in `region1`
    QString NAME;  // institution, empty when not in `boln`
};

// `CompareNabor`: the set's members whose codes are not in the caller's list (compared as
// they are), without those closed before `GLOBYEAR` or opened after it, named from the
// directory.
std::vector<QUN> CompareNabor(const QN& set, const SwodList& reported, const SwodDirectory& directory,
                              int GLOBYEAR);

// The printout of the members without a report: the set's name, then one line per member.
platform::PrintDocument composeNaborMissing(const QN& set, const std::vector<QUN>& members,
                                            const platform::TextMeasurer& measurer,
                                            const QDateTime& printedAt);

// The editor's list of every institution of `boln` but attached villages, codes above 7000
// and those closed before 2000; with the opening and closing years; in district and kind
// order, numbered.
SwodList buildNaborList(const SwodDirectory& directory, const QString& NAMEOBL);

// The editor's filters; they keep their values from one editing to the next within one
// window of sets.
struct NaborFilters
{
    int region = 0;
    QString regionName;
    SwodKindFilter kinds;
    bool gorod = true;
    bool selo = true;
    bool kindsBuilt = false; // the kinds list is built on the first editing
};

// The set editor (`UpdateNabor`) on one set: a new one (`set.ID` 0) or a stored one.
class NaborEditor
{
public:
    NaborEditor(SwodList rows, const QN& set, NaborFilters& filters, SwodRegions regions, QString NAMEOBL);

    const SwodList& rows() const { return m_rows; }
    const SwodRegions& regions() const { return m_regions; }
    const NaborFilters& filters() const { return m_filters; }
    int KOLLPU() const { return int(m_rows.size()); }
    int KOLOTM() const { return m_marked; }
    QString name;

    // Events.
    void chooseRegion(int index);
    void chooseKind(int index);
    void setGorod(bool on);
    void setSelo(bool on);
    void reset();      // "Сброс"
    void sortByMark(); // "Отсортировать по отметке"
    void toggleMark(int row);

    // "Сохранить": the set's number as stored (0 when nothing was stored, after the message).
    // A new set is added; saved again under the same name, it is the set this editor stored
    // and it is updated; under another name, a further new set is added. A stored set is
    // updated by its number. `list` is the window's set list: the entry is updated in place
    // or appended.
    int save(const QString& programFolder, NaborList& list);
    int storedId() const { return m_id; }

private:
    void filterPass(); // `ApplyNaborFilter`
    void recount();
    std::vector<int> markedCodes() const;

    SwodList m_rows;
    NaborFilters& m_filters;
    SwodRegions m_regions;
    QString m_NAMEOBL;
    int m_id = 0;            // the stored set this editor writes, 0 = none yet
    QString m_storedName;    // the name it was stored under
    bool m_fromList = false; // opened by "Редактировать"
    int m_marked = 0;
};

// Deletes the set of that number; false when there was none.
bool deleteNabor(const QString& programFolder, int id);

} // namespace svod
