#pragma once
// The window "Пароль" of `AskPassword`: one entry that takes as many characters as the
// subject code of the settings has digits, and "OK".

#include "data/Settings.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {

class AskPasswordWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PasswordLength = dict::SubjectCodeDigits;

    explicit AskPasswordWindow(QWidget* parent = nullptr);

    QLineEdit* entry() const { return m_entry; }   // ?PAR
    QPushButton* okButton() const { return m_ok; } // ?OKBUTTON
    QString typed() const;

private:
    QLineEdit* m_entry;
    QPushButton* m_ok;
};

} // namespace shell
