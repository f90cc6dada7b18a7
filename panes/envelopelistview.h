#ifndef ENVELOPELISTVIEW_H
#define ENVELOPELISTVIEW_H

#include "panes/treelistview.h"

#include <QDate>
#include <QList>

class EnvelopeListModel;
class QAction;
class XTemplate;

// The tree view of the envelope pane: the envelope tree with its watchdog, balance and
// cleared balance columns laid out in proportions kept in the application settings, the
// pane's commands (insert, delete, sort, properties, reports, zero-out), a double click that
// opens the envelope's ledger, and the watchdog alerts raised on the idle tick. Besides what
// every pane view keeps, it shows or hides the fixed-width watchdog column 1.
class EnvelopeListView : public TreeListView
{
    Q_OBJECT

public:
    explicit EnvelopeListView(QWidget* parent = nullptr);
    ~EnvelopeListView() override;

    // The zero-out up to the transaction it hands to the editor: asks for the date and the counter envelope, sums the
    // selected envelopes' own records up to the date and builds the envelope multiple that
    // empties them. False when the user cancelled, nothing was selected or the counter
    // envelope is one of the selected envelopes or lies below one (the refusal is shown).
    bool prepareZeroOut(XTemplate* zeroOut);

public slots:
    void doIdleAction();
    void onInsertEnvelope();
    void onDeleteEnvelope();
    void onPrint();
    void onZeroEnvelopes();
    void doPrintAction(QAction* action);
    void doSortAscending();
    void doSortDescending();
    void doEditProperties();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    void loadSettings() override;
    void saveSettings() override;
    void applyColumnWidths() override;

private:
    EnvelopeListModel* paneModel() const;
    void sortSelected(Qt::SortOrder order);

    bool displayWatchdogs = true;
    // Set when the envelope tree is reloaded, so that a tick whose alert was open while a
    // budget was read stops instead of walking positions of the old tree.
    bool treeReloaded = false;
};

#endif // ENVELOPELISTVIEW_H
