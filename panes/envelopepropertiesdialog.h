#ifndef ENVELOPEPROPERTIESDIALOG_H
#define ENVELOPEPROPERTIESDIALOG_H

#include <QDialog>
#include <QString>

#include "model/envelopelist.h"
#include "ui_envelopepropertiesdialog.h"

// Edits one envelope: name, watchdog and limit, its place in the allocation plan, which of
// its balances the envelope list shows, and a description. It works on the caller's copy
// of the properties and writes it back only when OK passes the name check; the caller
// applies it to the tree. While the watchdog is off the limit field says so, and the limit
// typed before waits until the watchdog is switched on again.
class EnvelopePropertiesDialog : public QDialog, public Ui::EnvelopePropertiesDialog
{
    Q_OBJECT

public:
    EnvelopePropertiesDialog(EnvelopeProperties* properties, bool isNew, QWidget* parent = nullptr);
    ~EnvelopePropertiesDialog() override;

    void accept() override;

public slots:
    void doClickWatchdog(bool checked);
    void onHelpRequested();

private:
    void showLimit(bool watchdogOn);

    EnvelopeProperties* properties;
    bool isNew;
    // The limit text kept aside while the field shows "Watchdog Off".
    QString savedLimitText;
};

#endif // ENVELOPEPROPERTIESDIALOG_H
