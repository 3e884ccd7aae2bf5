#pragma once
// The window "Пароль" of `AskPassword`: one entry of five characters and "OK".

#include <QDialog>

class QLineEdit;
class QPushButton;

class AskPasswordWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PasswordLength = 5;

    explicit AskPasswordWindow(QWidget* parent = nullptr);

    QLineEdit* entry() const { return m_entry; }   // ?PAR
    QPushButton* okButton() const { return m_ok; } // ?OKBUTTON
    QString typed() const;

private:
    QLineEdit* m_entry;
    QPushButton* m_ok;
};
