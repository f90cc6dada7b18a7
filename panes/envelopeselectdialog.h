#ifndef ENVELOPESELECTDIALOG_H
#define ENVELOPESELECTDIALOG_H

#include <QDialog>

#include "ui_envelopeselectdialog.h"

class QAbstractItemModel;

// Lets the user pick one envelope from the envelope tree; any envelope may be chosen, the
// root "Envelopes" included, since it is a real envelope.
class EnvelopeSelectDialog : public QDialog, public Ui::EnvelopeSelectDialog
{
    Q_OBJECT

public:
    EnvelopeSelectDialog(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~EnvelopeSelectDialog() override;

    // Runs the dialog on the model with currentId (an existing envelope) current and the
    // prompt shown; the chosen id, or -1 when the user cancels or chooses nothing.
    static qint32 selectEnvelope(QAbstractItemModel* envelopeModel, qint32 currentId, const QString& prompt);

public slots:
    void onHelpRequested();
};

#endif // ENVELOPESELECTDIALOG_H
