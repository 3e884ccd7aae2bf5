#pragma once
// The settings window "Реквизиты " and the user choice window of the privileged
// installation.

#include "app/EditRekvizit.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <utility>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace app {

class RekvizitWindow : public QDialog
{
    Q_OBJECT
public:
    RekvizitWindow(dict::Settings& settings, dict::Dictionary& D, QWidget* parent = nullptr);

    // The district list and, for an institution, the institution list behind "Выбор
    // субьекта (района)"; the kind of user is given. Tests stand in for the lists here.
    using SubjectLists = std::function<std::pair<shell::Pick, std::optional<shell::Pick>>(int kind)>;
    void setSubjectLists(SubjectLists lists) { m_lists = std::move(lists); }

    // The record as the controls hold it.
    dict::user1 record() const;

protected:
    void closeEvent(QCloseEvent* event) override;

public Q_SLOTS:
    void reject() override;

private:
    QLineEdit* addEntry(const char* name, int size);
    QWidget* kindBox();
    void buildControls();
    void layOut(QPushButton* ok, QPushButton* cancel);
    void showRecord(const dict::user1& USE);
    void kindAccepted(int kind);
    void chooseSubject();
    void save();
    void applyForThisRun(dict::user1 USE);

    dict::Settings& m_settings;
    dict::Dictionary& m_D;
    dict::user1 m_USE;    // the fields without a control of their own
    QString m_userSuffix; // the chosen user's part of the temporary folder
    int m_lastKind = 0;
    bool m_closeBox = false;
    SubjectLists m_lists;
    QButtonGroup* m_kind = nullptr;
    QPushButton* m_reg = nullptr;
    QLineEdit* m_kod = nullptr;
    QLineEdit* m_nameObl = nullptr;
    QLineEdit* m_nameUser = nullptr;
    QLineEdit* m_adres = nullptr;
    QLineEdit* m_temp = nullptr;
    QLineEdit* m_office = nullptr;
    QLineEdit* m_s1 = nullptr;
    QLineEdit* m_s2 = nullptr;
};

class SelectUserWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SelectUserWindow(const std::vector<UserEntry>& users, QWidget* parent = nullptr);
    int chosenEntry() const;
    QString password() const;
    QComboBox* userList() const { return m_users; }
    QLineEdit* passwordEntry() const { return m_password; }

public Q_SLOTS:
    void reject() override;

private:
    QComboBox* m_users;
    QLineEdit* m_password;
};

} // namespace app
