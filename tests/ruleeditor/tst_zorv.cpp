// The rule editor: its frame, browses and form on a rule file of a temporary working folder.

#include "platform/IniStore.h"
#include "ruleeditor/BrowseContr2t.h"
#include "ruleeditor/UpdateContr2t.h"
#include "ruleeditor/ZorvFrame.h"
#include "support/MessageDouble.h"
#include "support/Shots.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>

using namespace zorv;

namespace {

// A rule with `terms` terms: term i of form 10+i, table 1000*i, column i, shift 100*i.
dict::Contr2t rule(int unicod, int terms)
{
    dict::Contr2t r;
    r.UNICOD = unicod;
    r.CODFORM = 12;
    r.CODTABL = 1000;
    r.SNAK = 1;
    r.MF = QStringLiteral("2");
    r.TEXT = QStringLiteral("контроль %1").arg(unicod);
    for (int i = 0; i < terms; ++i) {
        // Odd indices store negative form numbers, so both signs are used: index 0 gives 10, index
        // 1 gives -11.
        r.S1_FORM[i] = i % 2 ? -(10 + i) : 10 + i;
        r.S1_TABL[i] = 1000 * (i + 1);
        r.S1_GR[i] = i + 1;
        r.SM[i] = 100 * i;
    }
    return r;
}

} // namespace

class TstZorv : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempFolder> m_dir;
    // cleanup resets the frame before the folder, so the frame is gone before its rule file is
    // deleted.
    std::unique_ptr<ZorvFrame> m_frame;

    QString rulePath() const { return contr2tPath(m_dir->path()); }
    std::vector<dict::Contr2t> stored() const
    {
        // Records come in KEYUNICOD order, so with the rules 5, 7 and 9 index 0 is rule 5.
        return m_dir->readRecords<dict::Contr2t>(QStringLiteral("CONTR2T.TPS"), dict::Contr2t::KEYUNICOD);
    }
    void openFrame()
    {
        m_frame = std::make_unique<ZorvFrame>(rulePath(), nullptr);
        m_frame->show();
    }
    // A browse with its current row on the rule of `unicod`.
    BrowseContr2t* browseAt(int unicod)
    {
        BrowseContr2t* b = m_frame->openBrowse();
        // The model maps a rule number to its row, and the browse's current row is moved there.
        b->setCurrentRow(b->model().locate(unicod));
        return b;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempFolder>();
        // Three rules with 10, 2 and 30 terms; the 30-term rule fills every term checked in the
        // insert test.
        m_dir->writeRecords<dict::Contr2t>(QStringLiteral("CONTR2T"), {rule(5, 10), rule(7, 2), rule(9, 30)});
        openFrame();
    }
    void cleanup()
    {
        m_frame.reset();
        m_dir.reset();
    }

    void frameMakesAMissingFileInItsFolder()
    {
        // The shared frame is dropped first, so only the frame on the empty folder is open.
        m_frame.reset();
        TempFolder empty;
        ZorvFrame frame(contr2tPath(empty.path()), nullptr);
        // The constructor alone must have created the rule file in the given folder.
        QVERIFY(empty.exists(QStringLiteral("CONTR2T.TPS")));
        BrowseContr2t* b = frame.openBrowse();
        QCOMPARE(b->model().rowCount(), 0);
        // With no rows there is no current rule, so Change opens no form and returns null.
        QVERIFY(!b->openForm(Request::Change)); // nothing to change
    }

    void browseListsInControlNumberOrder()
    {
        BrowseContr2t* b = m_frame->openBrowse();
        QCOMPARE(b->model().rowCount(), 3);
        QCOMPARE(b->model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("номер формы"));
        // Row 1 is rule 7 because rows go 5, 7, 9; column 6 shows the rule's text.
        QCOMPARE(b->model().data(b->model().index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("7"));
        QCOMPARE(b->model().data(b->model().index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("12"));
        QCOMPARE(b->model().data(b->model().index(2, 6), Qt::DisplayRole).toString(),
                 QStringLiteral("контроль 9"));
        // A number that is not stored lands on the next higher rule: 6 gives 7, and 100, past them
        // all, gives the last rule, 9.
        b->locate(QStringLiteral("6"));
        QCOMPARE(b->current()->rule.UNICOD, 7);
        b->locate(QStringLiteral("100"));
        QCOMPARE(b->current()->rule.UNICOD, 9);
    }

    void changeKeepsTermsPastTheForm()
    {
        BrowseContr2t* b = browseAt(5);
        UpdateContr2t* form = b->openForm(Request::Change);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Record Will Be Changed"));
        // Term 6 is index 5, so its table is 1000 * 6 = 6000; SM at index 3 is 100 * 3 = 300.
        QCOMPARE(form->entry(QStringLiteral("?CON1:S1_TABL_6"))->text(), QStringLiteral("6000"));
        QCOMPARE(form->entry(QStringLiteral("?CON1:SM_1:3"))->text(),
                 QStringLiteral("300")); // the fourth row
        form->entry(QStringLiteral("?CON1:TEXT"))->setText(QStringLiteral("новое имя"));
        // Term 2 of the form is SM[1] in the record, as the expected rule below shows.
        form->entry(QStringLiteral("?CON1:SM_2"))->setText(QStringLiteral("-7"));
        form->okButton()->click();
        QVERIFY(!b->form());

        const dict::Contr2t want = [] {
            dict::Contr2t r = rule(5, 10);
            r.TEXT = QStringLiteral("новое имя");
            r.SM[1] = -7;
            return r;
        }();
        // The whole stored record is compared, so any term the form does not show and the write
        // lost would fail here.
        QVERIFY(sameRule(stored().at(0), want)); // terms 7 to 10 as they were
        QCOMPARE(b->current()->rule.TEXT, QStringLiteral("новое имя"));
    }

    void insertLeavesTermsPastTheFormAtZero()
    {
        BrowseContr2t* b = browseAt(9);
        UpdateContr2t* form = b->openForm(Request::Insert);
        QCOMPARE(form->windowTitle(), QStringLiteral("Record Will Be Added"));
        // The insert form starts its terms at zero instead of copying them from the current rule
        // 9.
        QCOMPARE(form->entry(QStringLiteral("?CON1:S1_FORM_1"))->text(), QStringLiteral("0"));
        form->entry(QStringLiteral("?CON1:UNICOD"))->setText(QStringLiteral("8"));
        form->entry(QStringLiteral("?CON1:S1_FORM_6"))->setText(QStringLiteral("-30"));
        form->okButton()->click();
        const std::vector<dict::Contr2t> all = stored();
        QCOMPARE(all.size(), size_t(4));
        // Number 8 sorts between 7 and 9, so it is third in KEYUNICOD order.
        const dict::Contr2t& added = all[2];
        QCOMPARE(added.UNICOD, 8);
        QCOMPARE(added.S1_FORM[5], -30);
        // Everything after term 6, up to index 29, must stay at zero, the table at a default
        // Decimal.
        for (int i = 6; i < 30; ++i) {
            QCOMPARE(added.S1_FORM[i], 0);
            QCOMPARE(added.S1_TABL[i], platform::Decimal());
            QCOMPARE(added.S1_GR[i], 0);
            QCOMPARE(added.SM[i], 0);
        }
        QCOMPARE(b->current()->rule.UNICOD, 8); // the browse stands on the new rule
    }

    void viewWritesNothing()
    {
        BrowseContr2t* b = browseAt(9);
        // The folder's files as they are before the view form opens, for comparison after OK.
        const auto before = m_dir->snapshot();
        UpdateContr2t* form = b->openForm(Request::View);
        QCOMPARE(form->windowTitle(), QStringLiteral("View Record"));
        QVERIFY(form->entry(QStringLiteral("?CON1:UNICOD"))->isReadOnly());
        QVERIFY(form->entry(QStringLiteral("?CON1:SM_6"))->isReadOnly());
        form->entry(QStringLiteral("?CON1:TEXT"))
            ->setText(QStringLiteral("не записать")); // as a program could
        form->okButton()->click();
        QVERIFY(!b->form());
        // Even with its text changed, OK on a view form writes nothing to the folder.
        QCOMPARE(m_dir->snapshot(), before);
    }

    void duplicateNumberIsRefusedAndTheFormStays()
    {
        MessageDouble boxes;
        BrowseContr2t* b = browseAt(5);
        UpdateContr2t* form = b->openForm(Request::Insert);
        form->entry(QStringLiteral("?CON1:UNICOD"))->setText(QStringLiteral("7"));
        form->okButton()->click();
        // Exactly one message box, the one naming the duplicate number.
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains(QStringLiteral("7 уже есть")));
        QCOMPARE(b->form(), form); // still open, its entries as typed
        QCOMPARE(form->entry(QStringLiteral("?CON1:UNICOD"))->text(), QStringLiteral("7"));
        QCOMPARE(stored().size(), size_t(3));

        // 6 is free, so the same form, left open, now succeeds.
        form->entry(QStringLiteral("?CON1:UNICOD"))->setText(QStringLiteral("6"));
        form->okButton()->click();
        QVERIFY(!b->form());
        QCOMPARE(stored().size(), size_t(4));
    }

    void deleteAsksAndRemoves()
    {
        MessageDouble boxes({2, 1}); // "&Нет" first, then "&Да"
        BrowseContr2t* b = browseAt(7);
        UpdateContr2t* form = b->openForm(Request::Delete);
        QCOMPARE(form->windowTitle(), QStringLiteral("Form Contr2t"));
        // The first answer is 2, so nothing is removed and the form stays; the next OK gets 1 and
        // the rule goes.
        form->okButton()->click();
        QCOMPARE(stored().size(), size_t(3));
        QCOMPARE(b->form(), form);
        form->okButton()->click();
        QCOMPARE(stored().size(), size_t(2));
        QCOMPARE(boxes.texts().last(), QStringLiteral("Удалить контроль 7?"));
    }

    void twoBrowsesKeepTheirOwnPlaces()
    {
        BrowseContr2t* a = browseAt(5);
        BrowseContr2t* b = browseAt(9);
        QCOMPARE(m_frame->mdiArea()->subWindowList().size(), 2);
        // The tool acts on the active subwindow only.
        m_frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
        // Browse a moves from 5 to 7 while b keeps 9.
        m_frame->pressTool(ToolButton::NextRecord);
        QCOMPARE(a->current()->rule.UNICOD, 7);
        QCOMPARE(b->current()->rule.UNICOD, 9);
        m_frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
        // Now b goes to 5 while a keeps 7.
        m_frame->pressTool(ToolButton::First);
        QCOMPARE(b->current()->rule.UNICOD, 5);
        QCOMPARE(a->current()->rule.UNICOD, 7);
    }

    void changeMadeMeanwhileIsNotOverwritten_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("otherDeletes");
        // Each row pairs the stale form's request with what the second window does first.
        QTest::newRow("change over a change") << int(Request::Change) << false;
        QTest::newRow("delete over a change") << int(Request::Delete) << false;
        QTest::newRow("change over a delete") << int(Request::Change) << true;
    }
    void changeMadeMeanwhileIsNotOverwritten()
    {
        QFETCH(int, request);
        QFETCH(bool, otherDeletes);
        MessageDouble boxes;
        BrowseContr2t* first = browseAt(7);
        // Opened first, on rule 7, so its copy of the rule predates the second window's write.
        UpdateContr2t* stale = first->openForm(Request(request));
        stale->entry(QStringLiteral("?CON1:TEXT"))->setText(QStringLiteral("из первого окна"));

        BrowseContr2t* second = browseAt(7);
        UpdateContr2t* other = second->openForm(otherDeletes ? Request::Delete : Request::Change);
        other->entry(QStringLiteral("?CON1:TEXT"))->setText(QStringLiteral("из второго окна"));
        // The second window writes first, changing or deleting rule 7 under the stale form.
        other->okButton()->click();
        QVERIFY(!second->form());
        // The stored rules after the second window's write, which the stale OK must leave
        // untouched.
        const std::vector<dict::Contr2t> meanwhile = stored();

        // Cleared so that last() below is the stale form's refusal.
        boxes.clear();
        stale->okButton()->click();
        QCOMPARE(first->form(), stale); // refused, still open
        QVERIFY(boxes.texts().last().contains(QStringLiteral("изменена или удалена в другом окне")));
        QCOMPARE(stored().size(), meanwhile.size());
        // Every record equals its state after the other window's write: the stale OK wrote
        // nothing.
        for (size_t i = 0; i < meanwhile.size(); ++i)
            QVERIFY(sameRule(stored()[i], meanwhile[i]));
        stale->cancelButton()->click();
        QVERIFY(!first->form());
    }

    void frameWithTwoBrowsesAndTheForm()
    {
        // As a user works: two browses side by side and the form of a rule over them.
        m_frame->resize(1280, 860);
        BrowseContr2t* a = browseAt(5);
        BrowseContr2t* b = browseAt(9);
        // Tiled, the two browses lie side by side, giving the form a clear choice of place.
        m_frame->mdiArea()->tileSubWindows();
        UpdateContr2t* form = a->openForm(Request::Change);
        QVERIFY(form);
        // Two browses and the form's own subwindow.
        QCOMPARE(m_frame->mdiArea()->subWindowList().size(), 3);
        // Over its own browse rather than the other one, and whole inside the area.
        const QRect place = form->parentWidget()->geometry();
        const auto overlap = [&](QWidget* browse) {
            const QRect common = place.intersected(browse->parentWidget()->geometry());
            return common.width() * common.height();
        };
        // The form's subwindow covers more of the browse it was opened from than of the other one.
        QVERIFY(overlap(a) > overlap(b));
        QVERIFY(m_frame->mdiArea()->viewport()->rect().contains(place));
        shoot(*m_frame, QStringLiteral("zorv"));
        form->cancelButton()->click();
    }

    // In a frame smaller than its windows, a browse whose kept place is larger than the area
    // and the form of a rule over it each lie inside the area, and the form's buttons can be
    // reached.
    void windowsFitASmallFrame()
    {
        m_frame.reset();
        const QString iniPath = m_dir->filePath(QStringLiteral("zorv.INI"));
        platform::IniStore ini(iniPath);
        // A kept place of 1400 by 1000 at 200, 150, far larger than the 640 by 420 frame below.
        ini.setPlace(QStringLiteral("BrowseContr2t"), {false, false, 200, 150, 1400, 1000});
        ZorvFrame frame(rulePath(), &ini);
        frame.resize(640, 420);
        frame.show();
        BrowseContr2t* b = frame.openBrowse();
        b->setCurrentRow(b->model().locate(9));
        UpdateContr2t* form = b->openForm(Request::Change);
        QVERIFY(form);
        const QRect area = frame.mdiArea()->viewport()->rect();
        for (QWidget* w : {static_cast<QWidget*>(b), static_cast<QWidget*>(form)})
            QVERIFY2(area.contains(w->parentWidget()->geometry()),
                     qPrintable(w->windowTitle() + QStringLiteral(" lies beyond the area")));
        auto* scroll = form->findChild<QScrollArea*>();
        for (QAbstractButton* button : {form->okButton(), form->cancelButton()}) {
            // The button's rectangle in the subwindow's own coordinates.
            const QRect at(button->mapTo(form->parentWidget(), QPoint(0, 0)), button->size());
            const bool shown = form->parentWidget()->rect().contains(at);
            // A button outside the visible subwindow still counts when it sits inside the scroll
            // area's content, where scrolling brings it into view.
            QVERIFY2(shown || (scroll && scroll->widget()->isAncestorOf(button)),
                     qPrintable(button->text() + QStringLiteral(" cannot be reached")));
        }
        form->cancelButton()->click();
    }

    void dittoCopiesTheLastWrittenValue()
    {
        BrowseContr2t* b = browseAt(5);
        UpdateContr2t* form = b->openForm(Request::Change);
        // Writing 3 into MF makes it the last value written for that field.
        form->entry(QStringLiteral("?CON1:MF"))->setText(QStringLiteral("3"));
        form->okButton()->click();

        form = b->openForm(Request::Insert);
        QLineEdit* mf = form->entry(QStringLiteral("?CON1:MF"));
        QLineEdit* term = form->entry(QStringLiteral("?CON1:S1_FORM_1"));
        // The insert form starts MF empty, so the 3 below can only come from the history.
        QCOMPARE(mf->text(), QString());
        // The form's subwindow is made active and a field focused, as the tool acts on the active
        // form's focused field.
        m_frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        mf->setFocus();
        QVERIFY(m_frame->toolAction(ToolButton::History)->isEnabled());
        m_frame->pressTool(ToolButton::History);
        QCOMPARE(mf->text(), QStringLiteral("3"));
        term->setFocus();
        form->ditto(); // the terms are not kept in the history
        // The term keeps the 0 an insert form starts with.
        QCOMPARE(term->text(), QStringLiteral("0"));
        form->cancelButton()->click();
    }

    void windowPlacesAreKeptInTheIniFile()
    {
        // The shared frame is dropped so only frames using this ini file are open.
        m_frame.reset();
        const QString iniPath = m_dir->filePath(QStringLiteral("zorv.INI"));
        {
            platform::IniStore ini(iniPath);
            ZorvFrame frame(rulePath(), &ini);
            frame.show();
            BrowseContr2t* b = frame.openBrowse();
            auto* sub = qobject_cast<QMdiSubWindow*>(b->parentWidget());
            // The browse's subwindow is moved to a known place before the frame closes.
            sub->setGeometry(30, 40, 640, 360);
            // Closing the frame stores the places in the ini file.
            QVERIFY(frame.close());
        }
        // A new store on the same path reads what the first one stored.
        platform::IniStore ini(iniPath);
        const auto place = ini.place(QStringLiteral("BrowseContr2t"));
        QVERIFY(place);
        QCOMPARE(QRect(place->x, place->y, place->width, place->height), QRect(30, 40, 640, 360));
        // The frame's own place is stored under "Main".
        QVERIFY(ini.place(QStringLiteral("Main")));
        ZorvFrame frame(rulePath(), &ini);
        frame.show();
        BrowseContr2t* b = frame.openBrowse();
        // A new frame opens the browse at its stored place.
        QCOMPARE(qobject_cast<QMdiSubWindow*>(b->parentWidget())->geometry(), QRect(30, 40, 640, 360));
    }
};

QTEST_MAIN(TstZorv)
#include "tst_zorv.moc"
