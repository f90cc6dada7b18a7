#ifndef ENVELOPELISTVIEW_H
#define ENVELOPELISTVIEW_H

#include <QTreeView>

// The tree view of the envelope pane; a double click opens the ledger of the envelope under it.
class EnvelopeListView : public QTreeView
{
    Q_OBJECT

public:
    explicit EnvelopeListView(QWidget* parent = nullptr);
    ~EnvelopeListView() override;

public slots:
    void doIdleAction();
    void onZeroEnvelopes();
    void updateSettings();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

#endif // ENVELOPELISTVIEW_H
