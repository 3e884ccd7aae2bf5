#pragma once
// The browse "Browse the Contr2t file": every rule in control-number order, a locator on the
// control number, and the buttons that open the form to view, add, change or delete the
// current rule. Each browse has its own table object and its own position; several may be
// open at once. While its form is open the browse waits for it (disabled), as the form is
// modal to its browse alone and the other windows stay usable.

#include "ruleeditor/Contr2tFile.h"
#include "ruleeditor/ZorvToolbar.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;

namespace zorv {

class UpdateContr2t;

class Contr2tModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRules(std::vector<StoredRule> rules);
    const std::vector<StoredRule>& rules() const { return m_rules; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row of a record number; -1 when it is not listed.
    int rowOf(std::int64_t recno) const;
    // The first row whose control number is at least `unicod` (the last row when none is).
    int locate(int unicod) const;

private:
    std::vector<StoredRule> m_rules;
};

class BrowseContr2t : public QWidget, public ToolbarTarget
{
    Q_OBJECT
public:
    // `openChild` puts a window of the browse `owner` in the frame (the form) and shows it.
    using OpenChild = std::function<void(QWidget* window, const QString& iniSection, QWidget* owner)>;
    BrowseContr2t(const QString& path, OpenChild openChild, QWidget* parent = nullptr);
    ~BrowseContr2t() override;

    Contr2tModel& model() { return m_model; }
    QTableView* list() const { return m_list; }
    QLineEdit* locator() const { return m_locator; }
    // The current rule; nullopt when the list is empty.
    std::optional<StoredRule> current() const;
    int currentRow() const;
    void setCurrentRow(int row);
    UpdateContr2t* form() const { return m_form; }
    const std::optional<dict::Contr2t>& history() const { return m_history; }

    bool handles(ToolButton button) const override;
    void press(ToolButton button) override;

public Q_SLOTS:
    // Reads the file again; the current rule stays current (or `recno`, when given).
    void refresh(std::int64_t recno = 0);
    // Opens the form with the request; returns it (nullptr when there is no current rule to
    // view, change or delete, or a form is already open).
    UpdateContr2t* openForm(Request request);
    void locate(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void formFinished(bool completed);
    int pageRows() const;
    void updateButtons();

    Contr2tFile m_file;
    QString m_path;
    OpenChild m_openChild;
    Contr2tModel m_model;
    QTableView* m_list = nullptr;
    QLineEdit* m_locator = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_delete = nullptr;
    QPointer<UpdateContr2t> m_form;
    std::optional<dict::Contr2t> m_history; // the ditto key's record: the last one written here
};

} // namespace zorv
