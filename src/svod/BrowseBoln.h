#pragma once
// `BrowseBoln`: the list of institutions with their district, kind, city or village and
// parent legal entity, sorted, restricted to legal entities or marked institutions, and sent
// to the spreadsheet. From the menu it lists `boln`; from the consolidation choice its list.

#include "data/Settings.h"
#include "svod/BrowseBolnList.h"
#include "svod/SwodWidgets.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;

namespace svod {

// From the menu: the institutions in operation in the working year.
void BrowseBoln(dict::Settings& settings, QWidget* parent = nullptr);
// From the consolidation choice: its list of the form.
void BrowseBoln(dict::Settings& settings, int form, const SwodList& list, QWidget* parent = nullptr);

class BrowseBolnWindow : public QDialog
{
    Q_OBJECT
public:
    // `list` null: the list of `boln` (`directory`), built at once; else the caller's, built
    // by "Ok".
    BrowseBolnWindow(const dict::Settings& settings, int form, const SwodList* list, SwodDirectory directory,
                     QWidget* parent = nullptr);

    const BolnList& lines() const { return m_lines; }
    QCheckBox* legalOnly() const { return m_legal; }
    QCheckBox* markedOnly() const { return m_marked; }
    QButtonGroup* sort() const { return m_sort; }
    QPushButton* ok() const { return m_ok; }
    QPushButton* excel() const { return m_excel; }
    QString count() const;

public Q_SLOTS:
    void fill(); // "Ok"

private:
    void showLines();

    const dict::Settings& m_settings;
    const SwodList* m_list;
    SwodDirectory m_directory;
    BolnList m_lines;
    RowsModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QButtonGroup* m_sort = nullptr;
    QCheckBox* m_legal = nullptr;
    QCheckBox* m_marked = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_excel = nullptr;
};

} // namespace svod
