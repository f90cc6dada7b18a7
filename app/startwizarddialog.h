#pragma once

#include "ui_startwizarddialog.h"

#include "model/xtemplate.h"

#include <QDialog>
#include <QStringList>

// Walks a new budget through its first accounts and income templates and then builds a
// simple Allocation Plan: the default envelopes with fixed shares, over which every in-plan
// income is split. Quitting still leaves a usable budget.
class StartWizardDialog : public QDialog, public Ui::StartWizardDialog
{
    Q_OBJECT

public:
    // The pages, shown strictly in this order.
    enum WizardPage { IntroPage = 0, AccountPage = 1, IncomePage = 2, FinalPage = 3 };

    explicit StartWizardDialog(QWidget* parent = nullptr);
    ~StartWizardDialog() override;

    // Leaves at least one account and, when only the root envelope exists, the default
    // envelopes; also what the caller gets by calling it without showing the wizard. The
    // incomes added on the income page and not yet split are split over the default
    // envelopes, as Next would, so none is left with an amount its lines do not give.
    void reject() override;

    void showPage();
    void buildDefaultPlan();

    int page = IntroPage;

public slots:
    void onNext();
    void onHelp();
    void onAddAccount();
    void onAddIncome();

private:
    void createDefaultEnvelopes();
    // Spreads an income without lines over the default envelopes by their shares; the last
    // line takes what rounding left, so the lines add up to the amount. Answers whether it
    // split: a template that is no multiple, or already has lines, is left as it is.
    bool splitIncome(XTemplate& t);

    // The names under which the income page stored its templates.
    QStringList incomes;
};
