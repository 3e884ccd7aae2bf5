#include "platform/DesktopDrag.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {
namespace {

#ifdef Q_OS_WIN
class WindowsDesktopDrag : public DesktopDrag
{
public:
    bool enabled() override
    {
        BOOL on = FALSE;
        return SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &on, 0) && on;
    }
    void setEnabled(bool on) override
    {
        SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, on ? TRUE : FALSE, nullptr,
                              SPIF_SENDCHANGE | SPIF_UPDATEINIFILE);
    }
};
using SystemDrag = WindowsDesktopDrag;
#else
// No such desktop setting here: nothing to switch.
class NoDesktopDrag : public DesktopDrag
{
public:
    bool enabled() override { return false; }
    void setEnabled(bool) override {}
};
using SystemDrag = NoDesktopDrag;
#endif

} // namespace

DesktopDrag& systemDesktopDrag()
{
    static SystemDrag drag;
    return drag;
}

DragGuard::DragGuard(DesktopDrag& desktop) : m_desktop(desktop), m_wasEnabled(desktop.enabled())
{
    if (m_wasEnabled)
        m_desktop.setEnabled(false);
}

DragGuard::~DragGuard()
{
    if (!m_wasEnabled)
        return;
    try {
        m_desktop.setEnabled(true);
    } catch (...) {
        // Nothing sensible is left to do at the end of the run; never throw from here.
    }
}

} // namespace platform
