#include "templates/xtemplatelistview.h"

#include "foundation/ovdate.h"
#include "ledger/xitemdialog.h"
#include "shell/mainwindowface.h"
#include "templates/aplandialog.h"
#include "templates/xtemplatedialog.h"
#include "templates/xtemplatelistmodel.h"

#include <QMessageBox>

#include <algorithm>

namespace {
const QString nameWidthKey = QStringLiteral("XTemplateListView.colWidthName");
const QString inPlanWidthKey = QStringLiteral("XTemplateListView.colWidthInPlan");
} // namespace

// The list opens in the stored sort, with the header showing it.
XTemplateListView::XTemplateListView(XTemplateListModel* model, QWidget* parent)
    : OvTableView(model, QString(), QMap<int, double>(), model->sortId(), model->sortOrder(), parent)
{}

XTemplateListView::~XTemplateListView() = default;

void XTemplateListView::loadSettings()
{
    VelmoraSettings& settings = document().settings;
    m_widthWeights[0] = settings.value(SettingsScope::Application, nameWidthKey, 100.0).toDouble();
    m_widthWeights[1] = settings.value(SettingsScope::Application, inPlanWidthKey, 20.0).toDouble();
}

void XTemplateListView::saveSettings()
{
    VelmoraSettings& settings = document().settings;
    settings.setValue(SettingsScope::Application, nameWidthKey, m_widthWeights.value(0));
    settings.setValue(SettingsScope::Application, inPlanWidthKey, m_widthWeights.value(1));
}

void XTemplateListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    OvTableView::mouseDoubleClickEvent(event);
    onEditItem();
}

QString XTemplateListView::selectedName()
{
    const Selection selection = getSelection();
    return selection.key.isValid() ? selection.key.toString() : QString();
}

void XTemplateListView::onAddItem()
{
    XTemplate t;
    t.type = Simple;
    XTemplateDialog dialog(&t, this);
    if (dialog.exec() == QDialog::Accepted)
        t.name = document().templates.add(t);
    // After a cancel the name is empty and the selection stays as it was.
    selectItem(t.name, 0);
}

void XTemplateListView::onDelItem()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    if (QMessageBox::warning(nullptr, tr("Delete Template"),
                             tr("Are you sure you want to delete the selected Template?"),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    // The row below takes the deleted one's place; the last row hands it to the one above.
    const int count = m_model->rowCount();
    int next = m_model->rowOfKey(name) + 1;
    if (next >= count)
        next = count - 2;
    next = std::max(next, 0);
    const QVariant key = count > 0 ? m_model->rowKey(next) : QVariant();

    document().templates.remove(name);
    selectItem(key, 0);
}

void XTemplateListView::onEditItem()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    XTemplateList& store = document().templates;
    XTemplate t = store.get(name);
    XTemplateDialog dialog(&t, this);
    // The rebuild keeps the old name selected; after a rename no row has it any more. A
    // template the editor left as it was is not stored again, so the budget stays unmodified.
    if (dialog.exec() == QDialog::Accepted && dialog.changedTemplate())
        store.replace(name, t);
}

void XTemplateListView::onCloneItem()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    XTemplateList& store = document().templates;
    selectItem(store.add(store.get(name)), 0);
}

void XTemplateListView::onCreateXItem()
{
    const QString name = selectedName();
    if (name.isEmpty() || !gMainWindow->finishOpenEdit())
        return;
    // Templates in the store carry no dates; the new transaction falls on today on both
    // sides. The editor works on its own copy and leaves the template as it is.
    XTemplate t = document().templates.get(name);
    t.date = ovToday();
    t.date2 = ovToday();
    XItemDialog dialog(t, this);
    dialog.exec();
}

void XTemplateListView::onEditAPlan()
{
    if (!gMainWindow->finishOpenEdit())
        return;
    APlanDialog dialog(this);
    dialog.exec();
}
