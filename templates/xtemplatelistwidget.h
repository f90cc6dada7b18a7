#ifndef XTEMPLATELISTWIDGET_H
#define XTEMPLATELISTWIDGET_H

#include <QWidget>

#include "ui_xtemplatelistwidget.h"

class XTemplateListModel;
class XTemplateListView;

// The template pane of the main window: a row of tool buttons above the template table.
class XTemplateListWidget : public QWidget, private Ui_XTemplateListWidget
{
    Q_OBJECT

public:
    explicit XTemplateListWidget(QWidget* parent);
    ~XTemplateListWidget() override;

    XTemplateListModel* model = nullptr;
    XTemplateListView* view = nullptr;
};

#endif // XTEMPLATELISTWIDGET_H
