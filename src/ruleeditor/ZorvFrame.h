#pragma once
// The frame of the rule editor "Application": a multiple-document window whose one working
// menu item opens a browse of the rule file, with a toolbar whose buttons act on the active
// child window (a browse or a form). It keeps the rule file open for its whole life, so a
// missing file is made when the program starts.

#include "ruleeditor/Contr2tFile.h"
#include "ruleeditor/ZorvToolbar.h"

#include <QMainWindow>
#include <map>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace platform {
class IniStore;
}

namespace zorv {

class BrowseContr2t;

class ZorvFrame : public QMainWindow
{
    Q_OBJECT
public:
    // `path` is the rule file; `ini` keeps the window places (may be null).
    ZorvFrame(const QString& path, platform::IniStore* ini, QWidget* parent = nullptr);
    ~ZorvFrame() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    QAction* toolAction(ToolButton button) const;
    QAction* browseAction() const { return m_browse; }

    // "Browse the Contr2t file": a new browse beside the others.
    BrowseContr2t* openBrowse();
    // Puts a child window into the client area at the place its INI section keeps.
    QMdiSubWindow* addChild(QWidget* window, const QString& iniSection, QWidget* owner = nullptr);

public Q_SLOTS:
    void pressTool(ToolButton button);
    void updateTools();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    ToolbarTarget* activeTarget() const;

    QString m_path;
    platform::IniStore* m_ini;
    Contr2tFile m_file; // held open while the frame lives
    QMdiArea* m_mdi;
    QAction* m_browse = nullptr;
    std::map<ToolButton, QAction*> m_tools;
    bool m_dying = false;
};

// The program body: the INI file "zorv.INI" in the working folder, the frame on the rule
// file "CONTR2T" there, the frame's event loop. Returns the run's result.
int RunZorv(const QString& workingFolder);

} // namespace zorv
