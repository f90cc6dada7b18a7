#ifndef ENVELOPEACTIVITYDIALOG_H
#define ENVELOPEACTIVITYDIALOG_H

#include "ui_envelopeactivitydialog.h"

#include <QList>
#include <QString>

#include "reports/envelopeactivityrows.h"
#include "reports/reportdialog.h"

class QAbstractItemModel;
class QTreeView;

// The envelope activity report: for the chosen envelopes and dates, allocations, expenses,
// transfers in and out, start and end balances, optionally averaged per period; printed,
// previewed, copied or exported. It reads the document at each command.
class EnvelopeActivityDialog : public ReportDialog, public Ui::EnvelopeActivityDialog
{
    Q_OBJECT

public:
    EnvelopeActivityDialog(QAbstractItemModel* envelopeModel, QWidget* parent);
    ~EnvelopeActivityDialog() override;

    void accept() override;

    // Recomputes the title, rows, factor and columns from the dialog's current choices.
    void compute();
    // Whether From and To hold a range the report can show: two dates, To not before From.
    // Otherwise a box says what is wrong, and the field to mend takes the focus.
    bool rangeReads();
    QList<qint32> selectedEnvelopeIds() const;

    // The value a row shows in a column, in hundredths (the name column has none).
    qint64 value(const EnvActRow& row, qint32 column) const;

    // Selects the root and every envelope below it whose id is in the list.
    static void selectIds(QTreeView* view, const QList<qint32>& ids);
    // The envelopes selected in the view, each once, in tree order.
    static QList<qint32> selectedIds(const QTreeView* view);
    static QList<qint32> selectedIds(const QTreeView* view, const QList<qint32>& treeOrder);
    // Every envelope, and the envelopes in the allocation plan, in tree order.
    static QList<qint32> allIds();
    static QList<qint32> planIds();

public slots:
    void onSelectAll();
    void onSelectNone();
    void onSelectAllocPlan();
    void onRangeChanged();
    void onDatesChanged();
    void onHelpRequested();

private:
    bool parametersRead() override { return rangeReads(); }
    void takeFigures() override { compute(); }
    // The header row is bold, and not cut short.
    int headerFlags() const override { return OvFormWeaver::Bold | OvFormWeaver::AlignHCenter; }
    QString exportBaseName() const override { return QStringLiteral("activity"); }
    void loadSettings();
    void saveSettings();

    QString title;
    double averageFactor = 0;
    QList<qint32> columns;
    QList<EnvActRow> rows;
};

#endif // ENVELOPEACTIVITYDIALOG_H
