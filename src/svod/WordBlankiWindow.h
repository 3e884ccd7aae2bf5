#pragma once
// The window "Список" of `PrintBlanki`: the blank forms of the working year with their
// titles, a warning to keep filled forms elsewhere, and a copy of the chosen document opened
// with the word processor on a double click or Enter. It stays open for further documents.

#include "data/Settings.h"
#include "svod/WordBlanki.h"
#include "svod/WordProcessor.h"

#include <QDialog>
#include <vector>

class QTableWidget;

namespace svod {

class BlankiWindow : public QDialog
{
    Q_OBJECT
public:
    BlankiWindow(const dict::Settings& settings, int year, std::vector<BlankDocument> documents,
                 StartProgram start = {}, QWidget* parent = nullptr);

    QTableWidget* list() const { return m_list; }
    const std::vector<BlankDocument>& documents() const { return m_documents; }

public Q_SLOTS:
    // Opens a copy of the document of the list's row in the temporary folder.
    bool openDocument(int row);

private:
    dict::Settings m_settings;
    int m_year;
    std::vector<BlankDocument> m_documents;
    StartProgram m_start;
    QTableWidget* m_list = nullptr;
};

} // namespace svod

// `PrintBlanki` for the working year `year`: the window, not yet shown, deleted when it
// closes; nullptr after "за ... год бланков нет" for a year before 2006, or when the list
// cannot be read (told).
QWidget* PrintBlanki(const dict::Settings& settings, int year, const svod::StartProgram& start = {});
