#pragma once
// The desktop's "show window contents while dragging" setting. The program switches it off
// for its run (dragging big MDI children with full contents is slow on old machines) and
// puts it back when it ends. Only Windows has the setting; elsewhere it reads as off and
// is never changed.

namespace platform {

class DesktopDrag
{
public:
    virtual ~DesktopDrag() = default;
    virtual bool enabled() = 0;
    virtual void setEnabled(bool on) = 0;
};

// The setting of this machine's desktop.
DesktopDrag& systemDesktopDrag();

// Switches full-window dragging off for its lifetime when it was on, and on again when it
// goes, also when the run ends with an exception. When it was off, it is never touched.
class DragGuard
{
public:
    explicit DragGuard(DesktopDrag& desktop = systemDesktopDrag());
    ~DragGuard();
    DragGuard(const DragGuard&) = delete;
    DragGuard& operator=(const DragGuard&) = delete;

    bool wasEnabled() const { return m_wasEnabled; }

private:
    DesktopDrag& m_desktop;
    bool m_wasEnabled = false;
};

} // namespace platform
