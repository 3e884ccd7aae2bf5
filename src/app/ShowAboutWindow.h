/*
 * Declares the about dialog and gives read access to its note boxes and exit button after the
 * constructor has built them.
 */
#pragma once
// The window of `ShowAbout`.

#include <QDialog>
#include <QList>

class QPlainTextEdit;
class QPushButton;

namespace app {

class ShowAboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ShowAboutWindow(QWidget* parent = nullptr);

    const QList<QPlainTextEdit*>& notes() const { return m_notes; }
    QPushButton* exitButton() const { return m_exit; } // ?EXIT

private:
    QList<QPlainTextEdit*> m_notes;
    QPushButton* m_exit;
};

} // namespace app
