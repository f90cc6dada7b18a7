#ifndef ANSWERDIALOGS_H
#define ANSWERDIALOGS_H

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QString>

#include "tests/support/whenmodal.h"

namespace testsupport {

// Answers the next file dialog with the path, as the user would choose it; an empty path
// cancels the dialog. answered, when given, is set once the dialog is answered.
inline void answerFileDialog(const QString& path, bool* answered = nullptr)
{
    whenModal<QFileDialog>([path, answered](QFileDialog* dialog) {
        if (answered)
            *answered = true;
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Answers the next print dialog with printing to the PDF file instead of a printer.
// answered, when given, is set once the dialog is answered.
inline void answerPrintDialog(const QString& pdf, bool* answered = nullptr)
{
    whenModal<QPrintDialog>([pdf, answered](QPrintDialog* dialog) {
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(pdf);
        if (answered)
            *answered = true;
        dialog->accept();
    });
}

} // namespace testsupport

#endif // ANSWERDIALOGS_H
