#include "panes/envelopelistview.h"

#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"
#include "panes/envelopelistmodel.h"

#include <QApplication>

EnvelopeListView::EnvelopeListView(QWidget* parent)
    : QTreeView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setIconSize(QSize(25, 25));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    updateSettings();
}

EnvelopeListView::~EnvelopeListView() = default;

// The watchdog warnings need the message box that can be silenced; until the pane has it,
// the tick leaves the watchdogs untouched so that no warning is lost.
void EnvelopeListView::doIdleAction()
{
    if (QApplication::activeModalWidget())
        return;
}

// The zero-out needs the date dialog and the transaction editor; not built yet.
void EnvelopeListView::onZeroEnvelopes()
{
    setFocus(Qt::OtherFocusReason);
}

void EnvelopeListView::updateSettings()
{
    setAlternatingRowColors(
        gMainWindow->document.settings
            .value(SettingsScope::Application, QStringLiteral("EnvelopeListView.alternateColors"), false)
            .toBool());
}

void EnvelopeListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    gMainWindow->tabView()->openEnvelopeView(EnvelopeListModel::idOf(selected.first()),
                                             XViewFilterMode::ViewAll);
}
