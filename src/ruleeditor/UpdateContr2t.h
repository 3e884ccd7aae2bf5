#pragma once
// The form "Form Contr2t": one rule shown, added, changed or deleted. It shows and edits the
// first six terms of the rule; the others stay as they are stored (zero in a new rule).
//
// It opens as a child window of the frame and keeps its browse disabled until it closes.
// "&OK" writes through the form's own table object and closes; a refused write (a control
// number that is taken, a rule changed meanwhile in another window) is told and the form
// stays open. With the view request nothing is editable and "&OK" only closes.

#include "ruleeditor/Contr2tFile.h"
#include "ruleeditor/ZorvToolbar.h"

#include <QWidget>
#include <array>
#include <optional>

class QLineEdit;
class QPushButton;

namespace zorv {

class UpdateContr2t : public QWidget, public ToolbarTarget
{
    Q_OBJECT
public:
    // `opened` is the browse's current record (nothing for an insert); `history` the record
    // the ditto key copies from.
    UpdateContr2t(const QString& path, Request request, const std::optional<StoredRule>& opened,
                  const std::optional<dict::Contr2t>& history, QWidget* parent = nullptr);
    ~UpdateContr2t() override;

    Request request() const { return m_request; }
    // What the entries hold now, over the record the form opened with.
    dict::Contr2t record() const;
    bool completed() const { return m_completed; }
    std::int64_t writtenRecno() const { return m_written; }

    // The entries, by the field they are bound to.
    QLineEdit* entry(const QString& useName) const; // "?CON1:UNICOD", "?CON1:S1_FORM_3", ...
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    bool handles(ToolButton button) const override;
    void press(ToolButton button) override;

    struct Field; // an entry and the field it is bound to

public Q_SLOTS:
    void accept(); // "&OK"
    void reject(); // "&Cancel"
    void ditto();  // Ctrl+H: the focused entry's value from the history record

Q_SIGNALS:
    void finished(bool completed);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showRule(const dict::Contr2t& rule);
    WriteResult write(const dict::Contr2t& rule);
    bool tellRefused(const WriteResult& result);

    Contr2tFile m_file;
    Request m_request;
    std::optional<StoredRule> m_opened;
    std::optional<dict::Contr2t> m_history;
    dict::Contr2t m_base; // the record the entries are laid over
    std::vector<Field> m_fields;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_completed = false;
    bool m_done = false;
    std::int64_t m_written = 0;
};

// The window title of a request.
QString formTitle(Request request);

} // namespace zorv
