#pragma once
// The window of `ConvertTo2015`: the year folder, what the check found in it, and the
// conversion of what it marked, with the records written so far.

#include "data/Settings.h"
#include "exchange/Convert2015.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace exchange {

class ConvertTo2015Window : public QDialog
{
    Q_OBJECT
public:
    ConvertTo2015Window(const dict::Settings& settings, int year, QWidget* parent = nullptr);

    QSpinBox* year() const { return m_year; }                // ?YEAR1
    QLabel* formaStatus() const { return m_forma; }          // ?FORMA_STR
    QLabel* strokaStatus() const { return m_stroka; }        // ?STROKA_STR
    QTableWidget* list() const { return m_list; }            // ?LIST1
    QLabel* writtenLabel() const { return m_written; }       // ?II#
    QPushButton* convertButton() const { return m_convert; } // ?OK
    const ConvertCheck& check() const { return m_check; }

public Q_SLOTS:
    void checkYear(); // on opening and when another year is accepted
    void convert();

private:
    void showCheck();

    dict::Settings m_settings;
    ConvertCheck m_check;
    QSpinBox* m_year = nullptr;
    QLabel* m_forma = nullptr;
    QLabel* m_stroka = nullptr;
    QTableWidget* m_list = nullptr;
    QLabel* m_written = nullptr;
    QPushButton* m_convert = nullptr;
};

} // namespace exchange
