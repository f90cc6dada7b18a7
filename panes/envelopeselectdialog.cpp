#include "panes/envelopeselectdialog.h"

#include "shell/mainwindowface.h"
#include "panes/envelopelistmodel.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>

EnvelopeSelectDialog::EnvelopeSelectDialog(QAbstractItemModel* model, bool, QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &EnvelopeSelectDialog::onHelpRequested);
    envelopeView->setModel(model);
    if (auto* tree = qobject_cast<EnvelopeListModel*>(model))
        tree->restoreExpanded(envelopeView);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

EnvelopeSelectDialog::~EnvelopeSelectDialog() = default;

qint32 EnvelopeSelectDialog::selectEnvelope(QAbstractItemModel* envelopeModel, qint32 currentId,
                                            const QString& prompt)
{
    EnvelopeSelectDialog dialog(envelopeModel, true, gMainWindow);
    if (auto* tree = qobject_cast<EnvelopeListModel*>(envelopeModel))
        dialog.envelopeView->setCurrentIndex(tree->indexOfId(currentId));
    dialog.label->setText(prompt);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    const QModelIndexList selected = dialog.envelopeView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : EnvelopeListModel::idOf(selected.first());
}

void EnvelopeSelectDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Select_Envelope"));
}
