#ifndef ENVELOPELISTVIEW_H
#define ENVELOPELISTVIEW_H

#include <QDate>
#include <QList>
#include <QTreeView>

class EnvelopeListModel;
class QAction;
class XTemplate;

// The tree view of the envelope pane: the envelope tree with its watchdog, balance and
// cleared balance columns laid out in proportions kept in the application settings, the
// pane's commands (insert, delete, sort, properties, reports, zero-out), a double click that
// opens the envelope's ledger, and the watchdog alerts raised on the idle tick.
class EnvelopeListView : public QTreeView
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
    void sectionResized(int column, int oldSize, int newSize);
    void updateSettings();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reset() override;

private:
    void loadSettings();
    void saveSettings();
    void applyColumnWidths();
    // The envelope ids of the selected indexes, in their order, each once.
    QList<qint32> selectedIds() const;
    EnvelopeListModel* paneModel() const;
    void sortSelected(Qt::SortOrder order);

    bool resizing = false;
    bool displayBalance = true;
    bool displayRecBalance = false;
    bool displayWatchdogs = true;
    double colWidthLabel = 600;
    double colWidthMoney = 250;
    bool alternateColors = false;
    // Set when the envelope tree is reloaded, so that a tick whose alert was open while a
    // budget was read stops instead of walking positions of the old tree.
    bool treeReloaded = false;
};

#endif // ENVELOPELISTVIEW_H
