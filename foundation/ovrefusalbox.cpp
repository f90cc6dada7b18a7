#include "foundation/ovrefusalbox.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QMessageBox>

void ovShowRefusal(QWidget* parent, const OvRefusal& refusal)
{
    if (!refusal.isEmpty())
        QMessageBox::warning(parent, refusal.title, refusal.text, QMessageBox::Ok);
}

OvRefusal ovTakeModelRefusal(const QAbstractItemModel* model)
{
    const auto* keeper = dynamic_cast<const OvRefusalKeeper*>(model);
    return keeper ? keeper->takeRefusal() : OvRefusal();
}

bool ovShowModelRefusal(QWidget* parent, const QAbstractItemModel* model)
{
    const OvRefusal refusal = ovTakeModelRefusal(model);
    ovShowRefusal(parent, refusal);
    return !refusal.isEmpty();
}

QAbstractItemView* ovEditorView(const QWidget* editor)
{
    QWidget* viewport = editor ? editor->parentWidget() : nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(viewport ? viewport->parentWidget() : nullptr);
    return view && view->viewport() == viewport ? view : nullptr;
}
