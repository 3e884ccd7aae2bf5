#include "app/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>

MainFrame::MainFrame(ProgramContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_mdi(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("Медицинская статистика"));
    setCentralWidget(m_mdi);
    resize(1024, 700);
    if (m_context.ini)
        m_context.ini->fetch(QStringLiteral("Main"), this);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    if (m_context.ini)
        m_context.ini->update(QStringLiteral("Main"), this);
    event->accept();
}

int Main(ProgramContext& context)
{
    MainFrame frame(context);
    frame.show();
    return QApplication::exec();
}
