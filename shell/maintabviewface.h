#ifndef MAINTABVIEWFACE_H
#define MAINTABVIEWFACE_H

#include <QTabWidget>

#include "model/xfilter.h"

// The ledger tab area as the panes and the import use it: one tab per open account or
// envelope ledger, found again by its id. A ledger page asks it for its own tab's index to
// set the tab's text and icon.
class MainTabViewFace : public QTabWidget
{
    Q_OBJECT

public:
    explicit MainTabViewFace(QWidget* parent = nullptr);
    ~MainTabViewFace() override;

    // Makes the ledger's tab current (switching its filter when mode is not 0), or opens a
    // new one; an id of -1 asks the user first.
    virtual void openAccountView(qint32 accountId, XViewFilterMode mode) = 0;
    virtual void openEnvelopeView(qint32 envelopeId, XViewFilterMode mode) = 0;
};

#endif // MAINTABVIEWFACE_H
