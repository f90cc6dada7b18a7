#ifndef ENVELOPEDELETEDIALOG_H
#define ENVELOPEDELETEDIALOG_H

#include <QDialog>
#include <QList>

#include "ui_envelopeselectdialog.h"

// Asks, when envelopes that hold transactions or other envelopes are deleted, for the
// envelope that receives them, on the envelope pane's model. It refuses a receiver that is
// one of the deleted envelopes or lies inside one, so that the receiver survives.
class EnvelopeDeleteDialog : public QDialog, public Ui::EnvelopeSelectDialog
{
    Q_OBJECT

public:
    // The list is the caller's and must outlive the dialog.
    EnvelopeDeleteDialog(const QList<qint32>& ids, QWidget* parent = nullptr);
    ~EnvelopeDeleteDialog() override;

    void accept() override;

    // Asks whether the count empty envelopes, which need no receiver, may be deleted.
    static bool confirmEmptyDeletion(int count, QWidget* parent);

    // The receiving envelope; -1 until the dialog is accepted.
    qint32 newEnvelopeId = -1;

private:
    const QList<qint32>& deletedIds;
};

#endif // ENVELOPEDELETEDIALOG_H
