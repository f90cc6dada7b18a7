#pragma once

#include "model/xtemplate.h"
#include "ui_xtemplatenewdialog.h"

#include <QDialog>
#include <QStringList>

// Describes a recurring income in a few fields and builds from it one in-plan multiple
// template without lines. It checks the name against the caller's taken names and never
// touches the template store: the caller reads tmpl after an accepted run.
class XTemplateNewDialog : public QDialog, private Ui::XTemplateNewDialog
{
    Q_OBJECT

public:
    // existingNames must outlive the dialog; showAmount false hides the amount field.
    XTemplateNewDialog(const QStringList* existingNames, bool showAmount, QWidget* parent = nullptr);
    ~XTemplateNewDialog() override;

    void accept() override;

    XTemplate tmpl;
    const QStringList* existingNames;

public slots:
    void onHelpRequested();
    void updateFrequency();

private:
    // Lists the accounts an income can be paid into and chooses the one added first.
    void fillAccounts();
};
