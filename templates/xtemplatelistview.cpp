#include "templates/xtemplatelistview.h"

#include "shell/mainwindowface.h"
#include "templates/aplandialog.h"
#include "templates/xtemplatelistmodel.h"

namespace {
const QString nameWidthKey = QStringLiteral("XTemplateListView.colWidthName");
const QString inPlanWidthKey = QStringLiteral("XTemplateListView.colWidthInPlan");
} // namespace

XTemplateListView::XTemplateListView(XTemplateListModel* model, QWidget* parent)
    : OvTableView(model, QString(), QMap<int, double>(), 0, Qt::AscendingOrder, parent)
{}

XTemplateListView::~XTemplateListView() = default;

void XTemplateListView::loadSettings()
{
    VelmoraSettings& settings = gMainWindow->document.settings;
    m_widthWeights[0] = settings.value(SettingsScope::Application, nameWidthKey, 100.0).toDouble();
    m_widthWeights[1] = settings.value(SettingsScope::Application, inPlanWidthKey, 20.0).toDouble();
}

void XTemplateListView::saveSettings()
{
    VelmoraSettings& settings = gMainWindow->document.settings;
    settings.setValue(SettingsScope::Application, nameWidthKey, m_widthWeights.value(0));
    settings.setValue(SettingsScope::Application, inPlanWidthKey, m_widthWeights.value(1));
}

void XTemplateListView::onEditAPlan()
{
    APlanDialog dialog(this);
    dialog.exec();
}
