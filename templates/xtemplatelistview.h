#ifndef XTEMPLATELISTVIEW_H
#define XTEMPLATELISTVIEW_H

#include "foundation/ovtableview.h"

class XTemplateListModel;

// The table of the template pane; its slots carry out the pane's commands.
class XTemplateListView : public OvTableView
{
    Q_OBJECT

public:
    XTemplateListView(XTemplateListModel* model, QWidget* parent);
    ~XTemplateListView() override;

    void loadSettings();
    void saveSettings();

public slots:
    void onEditAPlan();
};

#endif // XTEMPLATELISTVIEW_H
