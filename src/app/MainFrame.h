#pragma once
// The main frame "Медицинская статистика": a multiple-document window whose menu bar and
// toolbar are built from the dispatch table, with the working year and the region on the
// toolbar and the map of the region as the background of its client area.

#include "app/Dispatch.h"
#include "app/RunProgram.h"
#include "platform/FrameHost.h"

#include <QMainWindow>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QSpinBox;
class QToolBar;

namespace app {

class DispatchRunner;

// The frame is the host of the procedures' windows (platform/FrameHost.h): modeless ones are
// sub-windows of its MDI area, modal ones are modal to it alone.
class MainFrame : public QMainWindow, public platform::FrameHost
{
    Q_OBJECT
public:
    explicit MainFrame(ProgramContext& context, std::vector<DispatchEntry> table = dispatchTable(),
                       QWidget* parent = nullptr);
    ~MainFrame() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    QSpinBox* yearEntry() const { return m_year; }  // ?GLOBYEAR
    QLabel* yearFirst() const { return m_first; }   // ?GLOBYEAR_S
    QLabel* yearLast() const { return m_last; }     // ?GLOBYEAR_E
    QLabel* regionName() const { return m_region; } // ?NAMEOBL
    // The menu item, bar item or button of a use name; nullptr when there is none.
    QAction* action(const QString& useName) const;
    QMenu* menu(const QString& useName) const;
    const std::vector<DispatchEntry>& table() const { return m_table; }
    DispatchRunner& runner() const { return *m_runner; }

    QWidget* frameWindow() override { return this; }
    void blockFrame(bool on) override;
    bool frameClosed() const override { return m_closed; }
    void showWaiting(const QString& text) override;
    bool frameClosing() const override { return m_unwinding; }
    void runEnded() override;
    QLabel* waitingLine() const { return m_waiting; } // in the status line

public Q_SLOTS:
    // The year as the toolbar takes it: kept inside the year folders.
    void setWorkingYear(int year);
    // Shows the settings again (after the settings window, after "Население").
    void refreshToolbar();
    void printSetup();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void addToolbarTexts(QToolBar* bar);
    QAction* makeAction(const DispatchEntry& entry, QObject* owner);
    void trigger(const DispatchEntry& entry);
    void fillWindowList(QMenu* menu);
    QDialog* nextToClose() const;
    bool closeWindows();

    ProgramContext& m_context;
    std::vector<DispatchEntry> m_table;
    QMdiArea* m_mdi;
    DispatchRunner* m_runner;
    QToolBar* m_toolbar = nullptr;
    int m_blocked = 0;
    bool m_closed = false;
    bool m_closing = false;   // a close runs its steps or waits for the runs that it closed
    bool m_unwinding = false; // the runs that a close ended unwind
    QSpinBox* m_year = nullptr;
    QLabel* m_first = nullptr;
    QLabel* m_last = nullptr;
    QLabel* m_region = nullptr;
    QLabel* m_waiting = nullptr;
};

// The start-up load of the settings and the year folders, before the frame opens; its
// messages come before the frame is shown.
void loadStartupSettings(ProgramContext& context);

// Loads the settings, opens the frame, runs it until it closes and returns the run's result.
int Main(ProgramContext& context);

} // namespace app
