#include "foundation/ovvalidatorframe.h"

#include <QLineEdit>

void rewriteLineEdit(QLineEdit* lineEdit, const QString& text)
{
    // An empty field counts as wholly selected, so its new text comes up selected.
    const bool wholeSelected = lineEdit->selectedText() == lineEdit->text();
    const bool modified = lineEdit->isModified();
    lineEdit->setText(text);
    if (wholeSelected)
        lineEdit->selectAll();
    lineEdit->setModified(modified);
}
