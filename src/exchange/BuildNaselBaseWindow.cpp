/*
 * Shows the year, the form choice and the three source counts, and starts the build from the
 * button. build asks the past-year password on the window's thread, then runs BuildNasel on a
 * worker with that answer fixed, so the year check inside the build asks nothing more. The counts
 * are shown whether or not the build went through, and the button hides only after a finished
 * build.
 */
#include "exchange/BuildNaselBaseWindow.h"

#include "exchange/BuildNasel.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/WorkerRun.h"
#include "shell/AskPassword.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace exchange {

namespace {
const QString Caption = QStringLiteral("Создание базы все население");
}

BuildNaselBaseWindow::BuildNaselBaseWindow(const dict::Settings& settings, int year,
                                           std::function<bool(int)> yearAllowed, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year), m_yearAllowed(std::move(yearAllowed))
{
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ГОД  %1").arg(year)));
    auto* choice = new QGroupBox;
    auto* choiceLayout = new QVBoxLayout(choice);
    m_all = new QRadioButton(QStringLiteral("ф129 Все население (ф121+ф122+ф123)"));
    m_children = new QRadioButton(QStringLiteral("ф128 Дети+Подростки (ф121+ф122)"));
    // Form 129 is built when the user changes nothing.
    m_all->setChecked(true);
    choiceLayout->addWidget(m_all);
    choiceLayout->addWidget(m_children);
    layout->addWidget(choice);
    auto* counts = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        m_read[i] = new QLabel(QStringLiteral("0"));
        m_read[i]->setFrameShape(QFrame::StyledPanel);
        m_read[i]->setMinimumWidth(80);
        m_read[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counts->addRow(QStringLiteral("форма %1").arg(121 + i), m_read[i]);
    }
    layout->addLayout(counts);
    m_start =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Создать базу"));
    m_start->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    layout->addLayout(buttons);
    // Hiding the start button after the build leaves the rest where it stood.
    layout->addStretch();
    setMinimumWidth(380);
    connect(m_start, &QPushButton::clicked, this, &BuildNaselBaseWindow::build);
}

QLabel* BuildNaselBaseWindow::read(int form) const
{
    // Forms outside 121 to 123 give nullptr.
    return form >= 121 && form <= 123 ? m_read[form - 121] : nullptr;
}

void BuildNaselBaseWindow::build()
{
    const NaselForm option = m_children->isChecked() ? NaselForm::Children : NaselForm::All;
    // A check given to the constructor takes the place of the password window; without one, the
    // year is allowed only when AskPassword answers 1.
    const bool allowed = m_yearAllowed
                             ? m_yearAllowed(m_year)
                             : shell::AskPassword(m_settings, m_year, QDate::currentDate(), this) == 1;
    platform::Progress progress;
    NaselResult result;
    try {
        platform::runOnWorker(progress, Caption, this, [&] {
            result = BuildNasel(
                m_settings, m_year, option, [allowed](int) { return allowed; }, progress);
        });
    } catch (const std::exception& e) {
        platform::message(QString::fromUtf8(e.what()), Caption, platform::Icon::Critical);
        return;
    }
    // The counts are refreshed even after a refused or failed build, with zero where nothing was
    // read.
    for (int i = 0; i < 3; ++i)
        m_read[i]->setText(QString::number(result.read[i]));
    if (result.built) {
        // Once hidden, the button cannot start a second build from this window.
        m_start->hide();
        platform::message(QStringLiteral("ГОТОВО")); // over the counts read
    }
}

} // namespace exchange

void BuildNaselBase(const dict::Settings& settings, int year, QWidget* parent)
{
    // The empty check makes build open the password window itself.
    exchange::BuildNaselBaseWindow window(settings, year, {}, parent);
    platform::execModal(window);
}
