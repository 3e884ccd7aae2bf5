/*
 * Builds the "Пароль" dialog and runs the check. AskPassword returns 1 at once for an open year.
 * Otherwise it shows the dialog modally and compares the typed text, cut to the subject code's
 * length, with the installation's subject code, and reports a mismatch.
 */
#include "shell/AskPasswordWindow.h"

#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "shell/AskPassword.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

AskPasswordWindow::AskPasswordWindow(QWidget* parent)
    : QDialog(parent), m_entry(new QLineEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Пароль"));
    m_entry->setObjectName(QStringLiteral("PAR"));
    // Capped at the subject code's digit count, and typed() cuts to the same length.
    m_entry->setMaxLength(PasswordLength);
    m_entry->setEchoMode(QLineEdit::Password);
    m_ok->setObjectName(QStringLiteral("OKBUTTON"));
    m_ok->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_entry);
    layout->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_entry->setFocus();
}

QString AskPasswordWindow::typed() const
{
    return m_entry->text().left(PasswordLength);
}

int AskPassword(const dict::Settings& settings, int year, const QDate& today, QWidget* parent)
{
    if (yearIsOpen(year, today))
        return 1;
    AskPasswordWindow window(parent);
    platform::execModal(window); // "OK" and the close box both end it; what was typed counts either way
    // An empty or blank entry matches only a subject code of 0.
    if (passwordMatches(window.typed(), settings.GLOBKODUSER))
        return 1;
    platform::message(QStringLiteral("Пароль не верен"));
    return 0;
}

} // namespace shell
