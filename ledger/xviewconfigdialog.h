#ifndef XVIEWCONFIGDIALOG_H
#define XVIEWCONFIGDIALOG_H

#include <QDialog>

#include "ui_xviewconfigdialog.h"

struct XViewFilterData;

// The detailed filter of one ledger: date, amount, code, cleared state, payee, memo,
// transaction type or other side, and import state. It edits the page's filter record in
// place: OK writes every field back, Cancel leaves the record as it was. Typing a value,
// picking a date or choosing an entry selects the option it belongs to.
class XViewConfigDialog : public QDialog, public Ui::XViewConfigDialog
{
    Q_OBJECT

public:
    XViewConfigDialog(XViewFilterData* data, QWidget* parent);
    ~XViewConfigDialog() override;

    void accept() override;

public slots:
    void onHelpRequested();
    void onPopUpDay();
    void onPopUpDateFrom();
    void onPopUpDateTo();

private:
    void loadOtherSide();
    void storeOtherSide();

    XViewFilterData* data;
};

#endif // XVIEWCONFIGDIALOG_H
