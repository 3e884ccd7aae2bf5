#pragma once
// The main frame of the program: a multiple-document window.

#include "app/RunProgram.h"

#include <QMainWindow>

class QMdiArea;

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(ProgramContext& context, QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return m_mdi; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramContext& m_context;
    QMdiArea* m_mdi;
};

// Opens the frame, runs it until it closes and returns the run's result.
int Main(ProgramContext& context);
