#ifndef ENVELOPELISTWIDGET_H
#define ENVELOPELISTWIDGET_H

#include <QWidget>

#include "ui_envelopelistwidget.h"

class EnvelopeListModel;
class EnvelopeListView;

// The envelope pane of the main window: a row of tool buttons above the envelope tree.
class EnvelopeListWidget : public QWidget, public Ui_EnvelopeListWidget
{
    Q_OBJECT

public:
    explicit EnvelopeListWidget(QWidget* parent);
    ~EnvelopeListWidget() override;

    EnvelopeListView* view = nullptr;
    EnvelopeListModel* model = nullptr;
};

#endif // ENVELOPELISTWIDGET_H
