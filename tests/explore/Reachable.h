#pragma once
// What a user can do at this moment, as steps the walk draws from: the frame's menus and
// toolbar while they are enabled; the buttons, rows, cells, tabs and fields of the window the
// user works in (the innermost modal window shown, else the active sub-window, else the
// frame) or of another open window clicked into; the keys typed into the widget with the
// focus; a close box or a title bar of an open window. A popup menu that is open, or a window
// of Qt's own modality, takes every step itself, as it does for a user.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace app {
class MainFrame;
}

namespace explore {

// The walk's random numbers: the same seed gives the same draws on every machine.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < n; 0 for n <= 0.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // 0 <= result < 1.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    // True with the chance `percent` in 100.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

// The weight of an ordinary step, and of one that closes the frame: that ends the walk, so it
// stays rare.
constexpr int Ordinary = 100;
constexpr int EndsTheWalk = 1;

struct Step
{
    QString what;
    std::function<void()> act;
    int weight = Ordinary;
    // The window whose code the step runs: where its widget stands, the focus's window for a
    // key, the window closed or clicked; the frame for its menus and toolbar.
    QPointer<QWidget> window;
};

// The steps reachable now, by kind.
struct Reach
{
    std::vector<Step> frame;   // menus, menu-bar items, toolbar buttons, the working year
    std::vector<Step> widgets; // of the window the user works in, or of another one
    std::vector<Step> keys;    // typed into the focus
    std::vector<Step> closes;  // close boxes
    std::vector<Step> titles;  // title bars
    std::vector<Step> popup;   // the open popup takes all
};

Reach reachable(app::MainFrame& frame, Rng& rng);

// The window the user works in: the innermost modal window shown (Qt's own, then the
// frame's), else a progress window, else the active sub-window, else the frame.
QWidget* workingWindow(app::MainFrame& frame);
// Numbers the windows as they are first shown, for openWindows(); once, before the walk.
void numberWindows();
// Every open window, in the order they were first shown: visible top-level windows (no popups or tool tips)
// and sub-windows.
std::vector<QWidget*> openWindows(app::MainFrame& frame);
// A name of a window for the log: its title, or the first line of a box's text.
QString windowName(const QWidget* window);

} // namespace explore
