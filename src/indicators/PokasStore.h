#pragma once
// The files an indicator run reads: the definition files of the program folder (held open
// for the indicator window's life), the reference tables, and per computed year the rows of
// `stroka` and the report-data files.
//
// Everything is opened for reading only: a missing definition or reference file is a
// FileError for the caller to show, never an empty file made on the way; a missing
// report-data file of a year contributes nothing and is noted, and so does a year without
// its folder (no folder or file is made for it).

#include "data/YearFiles.h"
#include "indicators/PokasCompute.h"
#include "platform/Table.h"

#include <memory>
#include <optional>

namespace indicators {

class PokasStore
{
public:
    // Opens the four definition files; throws platform::FileError.
    explicit PokasStore(const QString& programFolder);
    ~PokasStore();

    const PokasFiles& files() const { return m_files; }

    // The catalogue in the order of TAB1 (form, table): of one form, or every form with 0.
    // Ids the term file cannot hold are left out with a note.
    std::vector<QST> catalogue(int form, PokasNotes& notes);
    std::optional<QST> entry(int id);

    // The terms, steps, own table and extra rows and terms of a link.
    PokasDefinition definition(const QST& entry, PokasNotes& notes);
    void loadPictures(const QST& entry, PokasColumns& columns);
    // The indicator's GrafaP records in column order (the column choice).
    std::vector<dict::grafa> columnsOf(int form, int id);
    // The stored list format of a single-year result; empty when there is none.
    QString storedFormat(int id);

private:
    PokasFiles m_files;
    platform::Table<dict::tabl> m_tablP;
    platform::Table<dict::grafa> m_grafaP;
    platform::Table<dict::Sapki> m_sapkiP;
    platform::Table<dict::Pokas> m_pokas;
    const platform::Opened m_openTablP{m_tablP, platform::Access::Read};
    const platform::Opened m_openGrafaP{m_grafaP, platform::Access::Read};
    const platform::Opened m_openSapkiP{m_sapkiP, platform::Access::Read};
    const platform::Opened m_openPokas{m_pokas, platform::Access::Read};
};

// The installation's institutions, districts and kinds; throws platform::FileError.
PokasReference readPokasReference(const QString& programFolder);

// Whether the year's folder is there; a year without it is noted once, as not computed.
bool hasYearFolder(const YearFiles& year, PokasNotes& notes);

// The rows of `form` in the year's `stroka`; a year without the file or its folder has none.
YearRows readYearRows(const YearFiles& year, int form, PokasNotes& notes);

// The report-data files of one year through the storage layer.
class TableReportSource : public ReportSource
{
public:
    TableReportSource(YearFiles year, PokasNotes& notes);
    ~TableReportSource() override;
    void readRow(int form, int row, const std::vector<int>* only, ReportColumnSet columns,
                 const std::function<void(const ReportRecord&)>& take) override;

private:
    struct File;
    File* fileOf(int form);

    YearFiles m_year;
    PokasNotes& m_notes;
    int m_form = 0;
    std::unique_ptr<File> m_file; // of m_form; null when it is missing
};

} // namespace indicators
