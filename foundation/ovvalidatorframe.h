#pragma once

#include <QString>

class QLineEdit;

// The step every validator ends with: puts the rewritten text into the field and keeps
// what setText would lose, a selection of the whole text and the modified flag.
void rewriteLineEdit(QLineEdit* lineEdit, const QString& text);
