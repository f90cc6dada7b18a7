#ifndef OVREFUSALBOX_H
#define OVREFUSALBOX_H

#include "foundation/ovrefusal.h"

class QAbstractItemModel;
class QAbstractItemView;
class QWidget;

// The one place a refusal or an error is shown: a warning box, plain text and OK, over the widget that
// asked (a view, a dialog, a field's window). An empty refusal shows nothing; a question is no refusal.
void ovShowRefusal(QWidget* parent, const OvRefusal& refusal);

// Takes the refusal the model kept, when it keeps refusals (OvRefusalKeeper); none
// otherwise. A view takes it before it asks as well, so that a refusal nobody took is not
// shown for a later answer.
OvRefusal ovTakeModelRefusal(const QAbstractItemModel* model);

// Shows the refusal the model kept, if any; answers whether it showed one.
bool ovShowModelRefusal(QWidget* parent, const QAbstractItemModel* model);

// The view whose cell editor this is: an editor lies on its view's viewport. Null for a
// widget that is no cell editor.
QAbstractItemView* ovEditorView(const QWidget* editor);

#endif // OVREFUSALBOX_H
