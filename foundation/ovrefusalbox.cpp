#include "foundation/ovrefusalbox.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QMessageBox>

void ovShowRefusal(QWidget* parent, const OvRefusal& refusal)
{
    if (refusal.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, refusal.title, refusal.text, QMessageBox::Ok, parent);
    // A refusal quotes what the user typed or named, file names and a server's words: it
    // shows as written, never as markup, whether or not the shell keeps every box plain.
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
