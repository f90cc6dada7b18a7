/*
 * Exercises the envelope tree picker and its delete variant, which asks where the contents of
 * deleted envelopes should go. init builds the tree A (A1 (A1a)), B, C (C1) with C collapsed,
 * installs an EnvelopeListWidget in the shell and keeps that pane's model, which both dialogs are
 * expected to show. The select tests call the static selectEnvelope and act on its modal dialog
 * through a whenModal handler. The delete tests build the dialog directly and check which targets
 * Ok or a double click refuses.
 */
#include "panes/envelopedeletedialog.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopeselectdialog.h"

#include "model/xtemplate.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "tests/support/budgetfixture.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;
using testsupport::whenModal;

namespace {

EnvelopeList& envelopes()
{
    return document().envelopes;
}

qint32 idNamed(const QString& name)
{
    // An empty name maps to id 0, which the tests use for the root. Any other name must exist,
    // because the lookup result is dereferenced.
    return name.isEmpty() ? 0 : envelopes().envelopeByName(name)->id;
}

void addEnvelope(const QString& parent, const QString& name)
{
    // An empty parent name puts the envelope directly under the root.
    BudgetFixture::addEnvelope(document(), name, idNamed(parent));
}

QList<int> hiddenColumns(const QTreeView* view)
{
    // Collects the hidden columns up to the model's column count; both dialogs are expected to
    // hide 1 to 3 and show only column 0.
    QList<int> hidden;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (view->isColumnHidden(column))
            hidden << column;
    return hidden;
}

} // namespace

class TestEnvelopeSelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selectDialog();
    void selectEnvelope_data();
    void selectEnvelope();
    void deleteDialog();
    void deleteChecks_data();
    void deleteChecks();

private:
    std::unique_ptr<testsupport::TestShell> shell;
    // Taken from the pane in init and cleared in cleanup.
    EnvelopeListModel* model = nullptr;
    // Index of the named envelope in the pane's model; an empty name gives the root's index.
    QModelIndex at(const QString& name) const { return model->indexOfId(idNamed(name)); }
};

void TestEnvelopeSelectDialog::init()
{
    shell = std::make_unique<testsupport::TestShell>();
    // Envelopes: A (A1 (A1a)), B, C (C1) with C closed.
    addEnvelope(QString(), "A");
    addEnvelope("A", "A1");
    addEnvelope("A1", "A1a");
    addEnvelope(QString(), "B");
    addEnvelope(QString(), "C");
    addEnvelope("C", "C1");
    // Both dialogs must mirror this collapsed state: A stays expanded, C does not.
    envelopes().envelopeByName("C")->collapse();
    auto* pane = new EnvelopeListWidget(shell.get());
    shell->setPanes(nullptr, pane, nullptr);
    model = pane->model;
}

void TestEnvelopeSelectDialog::cleanup()
{
    shell.reset();
    model = nullptr;
}

void TestEnvelopeSelectDialog::selectDialog()
{
    EnvelopeSelectDialog dialog(model, shell.get());
    QCOMPARE(dialog.windowTitle(), QString("Select Envelope"));
    QCOMPARE(dialog.envelopeView->model(), model);
    // Only the name column is visible, but this dialog keeps its header, unlike the delete dialog.
    QCOMPARE(hiddenColumns(dialog.envelopeView), (QList<int>{1, 2, 3}));
    QVERIFY(!dialog.envelopeView->isHeaderHidden());
    QVERIFY(dialog.envelopeView->isExpanded(at("A")));
    QVERIFY(!dialog.envelopeView->isExpanded(at("C")));
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    QCOMPARE(shell->helpTopics, QStringList{"Select_Envelope"});
}

void TestEnvelopeSelectDialog::selectEnvelope_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("chosen"); // null: the selection is cleared
    QTest::addColumn<QString>("how");    // "ok", "cancel" or "double-click"
    QTest::addColumn<QString>("result"); // null: -1

    // Choosing "" moves the current index to the root, and Ok returns the root's id, 0.
    QTest::newRow("the root") << "B"
                              << ""
                              << "ok"
                              << "";
    QTest::newRow("an envelope with children") << ""
                                               << "A1"
                                               << "ok"
                                               << "A1";
    QTest::newRow("a double click") << ""
                                    << "B"
                                    << "double-click"
                                    << "B";
    QTest::newRow("cancelled") << "B"
                               << "B"
                               << "cancel" << QString();
    // With the selection cleared, Ok returns -1 even though B was current when the dialog opened.
    QTest::newRow("nothing selected") << "B" << QString() << "ok" << QString();
}

void TestEnvelopeSelectDialog::selectEnvelope()
{
    QFETCH(QString, current);
    QFETCH(QString, chosen);
    QFETCH(QString, how);
    QFETCH(QString, result);

    // -2 matches none of the expected ids, so the check on shownCurrent fails if the handler never
    // ran.
    qint32 shownCurrent = -2;
    QString prompt;
    whenModal<EnvelopeSelectDialog>([&](EnvelopeSelectDialog* dialog) {
        QTreeView* view = dialog->envelopeView;
        shownCurrent = TreeListModel::idOf(view->currentIndex());
        prompt = dialog->label->text();
        if (chosen.isNull())
            view->selectionModel()->clearSelection();
        else
            view->setCurrentIndex(model->indexOfId(idNamed(chosen)));
        if (how == "double-click")
            emit view->doubleClicked(view->currentIndex());
        else
            dialog->buttonBox->button(how == "ok" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    // Blocks in the modal dialog while the handler above acts on it. The return value is the
    // chosen id, or -1 on cancel or when nothing is selected.
    QCOMPARE(EnvelopeSelectDialog::selectEnvelope(model, idNamed(current), "Please Select an Envelope."),
             result.isNull() ? -1 : idNamed(result));
    QCOMPARE(shownCurrent, idNamed(current));
    QCOMPARE(prompt, QString("Please Select an Envelope."));
}

void TestEnvelopeSelectDialog::deleteDialog()
{
    const QList<qint32> ids{idNamed("B")};
    EnvelopeDeleteDialog dialog(ids, shell.get());
    // Stays -1 until a target is accepted.
    QCOMPARE(dialog.newEnvelopeId, -1);
    QCOMPARE(dialog.windowTitle(), QString("Select Envelope"));
    QCOMPARE(dialog.envelopeView->model(), model);
    QCOMPARE(hiddenColumns(dialog.envelopeView), (QList<int>{1, 2, 3}));
    // Unlike the select dialog, this one hides its header and opens with nothing selected.
    QVERIFY(dialog.envelopeView->isHeaderHidden());
    QVERIFY(!dialog.envelopeView->isExpanded(at("C")));
    QVERIFY(dialog.envelopeView->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(dialog.label->textFormat(), Qt::RichText);
    QCOMPARE(dialog.label->text(),
             QString("<b>Note: </b>When deleting Envelopes that contain transactions or other "
                     "Envelopes, you must select a new Envelope to move items into."));
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    QCOMPARE(shell->helpTopics, QStringList{"Select_Envelope"});
}

void TestEnvelopeSelectDialog::deleteChecks_data()
{
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("target"); // null: nothing selected
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString cannot = "Cannot Delete Envelope";
    const QString itself =
        "You cannot move items into the deleted Envelope. Please select a different Envelope.";
    const QString inside = "You cannot move items into a descendant of the deleted Envelope. Please select a "
                           "different Envelope.";
    QTest::newRow("nothing selected") << QStringList{"B"} << QString() << false << "Select Envelope"
                                      << "You must select an Envelope.";
    QTest::newRow("a deleted one") << QStringList{"A", "B"} << "A" << false << cannot << itself;
    // A target is refused if it matches any of the deleted ids, not only the first.
    QTest::newRow("the later deleted one") << QStringList{"A", "B"} << "B" << false << cannot << itself;
    // A1 is both deleted and inside deleted A; the expected message is the descendant one.
    QTest::newRow("deleted and inside an earlier one")
        << QStringList{"A", "A1"} << "A1" << false << cannot << inside;
    // A descendant of any deleted envelope, at any depth, is refused.
    QTest::newRow("a deeper descendant") << QStringList{"B", "A"} << "A1a" << false << cannot << inside;
    // A double click goes through the same checks as Ok.
    QTest::newRow("double click, a deleted one") << QStringList{"C"} << "C" << true << cannot << itself;
    QTest::newRow("another envelope") << QStringList{"B", "C"} << "A1a" << false << ""
                                      << "";
    // The root is a valid target, and newEnvelopeId becomes 0.
    QTest::newRow("the root") << QStringList{"A", "B"} << "" << false << ""
                              << "";
    QTest::newRow("double click, the root") << QStringList{"A"} << "" << true << ""
                                            << "";
}

void TestEnvelopeSelectDialog::deleteChecks()
{
    QFETCH(QStringList, deleted);
    QFETCH(QString, target);
    QFETCH(bool, doubleClick);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QList<qint32> ids;
    for (const QString& name : deleted)
        ids << idNamed(name);
    EnvelopeDeleteDialog dialog(ids, shell.get());
    // A null target leaves the view with no current index, as it opened.
    if (!target.isNull())
        dialog.envelopeView->setCurrentIndex(model->indexOfId(idNamed(target)));
    QStringList seen;
    if (!title.isEmpty())
        whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen << box->windowTitle() << box->text();
            box->button(QMessageBox::Ok)->click();
        });
    if (doubleClick)
        emit dialog.envelopeView->doubleClicked(dialog.envelopeView->currentIndex());
    else
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();

    // Accepted rows must leave newEnvelopeId set to the target's id.
    if (title.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.newEnvelopeId, idNamed(target));
        return;
    }
    QCOMPARE(seen, (QStringList{title, text}));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A refused target leaves newEnvelopeId at -1 and the dialog open.
    QCOMPARE(dialog.newEnvelopeId, -1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Registers the compiled velmora resources before the test dialogs are built.
    Q_INIT_RESOURCE(velmora);
    TestEnvelopeSelectDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_envelopeselectdialog.moc"
