#pragma once
// `SelectRasresN`: the saved slices' names. With a number other than 0 it lets the user pick a
// slice ("Список"); with 0 it adds a new header ("Название разреза").

#include "data/Auxiliary.h"
#include "data/Settings.h"

#include <QDialog>
#include <vector>

class QLineEdit;
class QTableWidget;

namespace svod {

// Returns whether a slice was picked or added: its number and name in `number` and `name`
// (0 and blank otherwise). A file that cannot be read or written is told.
bool SelectRasresN(const dict::Settings& settings, QString& name, int& number, QWidget* parent = nullptr);

class RasresNListWindow : public QDialog
{
    Q_OBJECT
public:
    RasresNListWindow(std::vector<dict::RasresN> headers, QWidget* parent = nullptr);
    QTableWidget* list() const { return m_list; }
    const dict::RasresN* picked() const; // the highlighted header once accepted

private:
    std::vector<dict::RasresN> m_headers;
    QTableWidget* m_list = nullptr;
};

class RasresNAddWindow : public QDialog
{
    Q_OBJECT
public:
    RasresNAddWindow(int number, QWidget* parent = nullptr);
    QLineEdit* name() const { return m_name; }

private:
    QLineEdit* m_name = nullptr;
};

} // namespace svod
