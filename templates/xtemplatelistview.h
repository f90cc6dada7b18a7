#ifndef XTEMPLATELISTVIEW_H
#define XTEMPLATELISTVIEW_H

#include "foundation/ovtableview.h"

class XTemplateListModel;

// The table of the template pane; its slots carry out the pane's commands. Templates are
// taken from the store by the selected row's name, edited as copies and written back
// through the store, whose change rebuilds the rows.
class XTemplateListView : public OvTableView
{
    Q_OBJECT

public:
    XTemplateListView(XTemplateListModel* model, QWidget* parent);
    ~XTemplateListView() override;

    void loadSettings();
    void saveSettings();

public slots:
    void onAddItem();
    void onDelItem();
    void onEditItem();
    void onCloneItem();
    void onCreateXItem();
    void onEditAPlan();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The name of the selected template; empty when nothing is selected.
    QString selectedName();
};

#endif // XTEMPLATELISTVIEW_H
