#ifndef ENVELOPEACTIVITYDIALOG_H
#define ENVELOPEACTIVITYDIALOG_H

#include "ui_envelopeactivitydialog.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "foundation/ovformweaver.h"
#include "model/xfilter.h"
#include "reports/reportdialog.h"

class QAbstractItemModel;
class QTreeView;

// The columns of the envelope activity report, by code.
enum EnvActColumn : qint32 {
    EnvActEnvelope = 1,
    EnvActAlloc = 2,
    EnvActExpense = 3,
    EnvActXferIn = 4,
    EnvActXferOut = 5,
    EnvActAllIn = 6,
    EnvActAllOut = 7,
    EnvActStart = 8,
    EnvActEnd = 9
};

// One selected envelope of the report: what came in and went out of its subtree during the
// range, split by kind, and what it held before the range. Amounts in hundredths.
struct EnvActRow
{
    qint32 envelopeId = -1;
    qint64 alloc = 0;
    qint64 expense = 0;
    qint64 xferIn = 0;
    qint64 xferOut = 0;
    qint64 start = 0;
};

// Adds each record to the rows whose subtree holds its envelope; answers false for every
// record. The rows covering an envelope are looked up once per record, not searched.
class EnvActFilter : public XFilter
{
public:
    EnvActFilter(const QDate& from, const QDate& to, QList<EnvActRow>* rows,
                 const QHash<qint32, QList<int>>* rowsOfEnvelope)
        : from(from)
        , to(to)
        , rows(rows)
        , rowsOfEnvelope(rowsOfEnvelope)
    {}
    bool test(const XData& record) override;

private:
    QDate from;
    QDate to;
    QList<EnvActRow>* rows;
    const QHash<qint32, QList<int>>* rowsOfEnvelope;
};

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

public:
    void getDocInfo(OvFormWeaver::DocInfo& docInfo) override;
    void getPageInfo(OvFormWeaver::PageInfo& pageInfo) override;
    void getRectInfo(OvFormWeaver::RectInfo& rectInfo) override;
    void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo) override;

private:
    bool parametersRead() override { return rangeReads(); }
    void takeFigures() override { compute(); }
    // The header and the rows, the amounts marked as money; the file's and the clipboard's
    // are the same.
    void fillRows(ExportWriter& writer, bool csv) const override;
    QString exportBaseName() const override { return QStringLiteral("activity"); }
    void loadSettings();
    void saveSettings();
    QString headerText(qint32 column) const;
    QString nameOf(const EnvActRow& row) const;

    QString title;
    double averageFactor = 0;
    QList<qint32> columns;
    QList<EnvActRow> rows;
};

#endif // ENVELOPEACTIVITYDIALOG_H
