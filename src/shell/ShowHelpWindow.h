#pragma once
// The window "Справка" of `ShowHelp`: the section titles and the page picture of the chosen one.

#include "shell/ShowHelp.h"

#include <QDialog>
#include <vector>

class QLabel;
class QListWidget;
class QScrollArea;

namespace shell {

class ShowHelpWindow : public QDialog
{
    Q_OBJECT
public:
    ShowHelpWindow(QString programFolder, std::vector<HelpSection> sections, int startRow,
                   QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; } // ?LIST1
    QLabel* image() const { return m_image; }    // ?IMAGE1
    int shownRow() const { return m_shown; }     // -1 when no picture was asked for
    QString shownPicture() const;                // the file shown; empty when none

public Q_SLOTS:
    void showSection(int row);
    void acceptList(); // Enter or a double click on the list

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_programFolder;
    std::vector<HelpSection> m_sections;
    QListWidget* m_list;
    QScrollArea* m_scroll;
    QLabel* m_image;
    int m_shown = -1;
    QString m_shownPath;
};

} // namespace shell
