#ifndef APLANMODEL_H
#define APLANMODEL_H

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <vector>

#include "foundation/ovrefusal.h"
#include "foundation/ovtableviewmodel.h"
#include "model/xtemplate.h"

// The column ids of the allocation plan besides the template columns 0 to 7.
namespace APlanColumnId {
enum Id : int { Envelope = 256, Total = 257, Order = 258 };
}

// One row of the allocation plan: an envelope of the plan, or a spare row in which the user
// may name one.
struct APlanRow
{
    static constexpr int maxTemplates = 8;

    // The envelope the row stands for; -1 for a spare row until the plan is applied.
    qint32 envelopeId = -1;
    // The envelope name as shown and edited; empty for a row that names no envelope.
    QString name;
    // Position in the "Order" sort: the tree order at build time, -1 once an unnamed row
    // is named, 1000 once a name is cleared.
    qint32 order = 0;
    // The row total in hundredths, filled only while sorting by it.
    qint64 total = 0;
    // What one occurrence of plan template k puts into the envelope, in hundredths and in
    // that template's own frequency.
    std::array<qint64, maxTemplates> amounts{};
};

// The allocation plan as a table: one row per envelope in the plan plus spare rows, one
// column per template in the plan (at most eight), each cell the template's share of the
// envelope converted to the frequency the plan is viewed in. It is a working copy: it reads
// the document once when it is built and changes it only in apply.
class APlanModel : public OvTableViewModel, public OvRefusalKeeper
{
    Q_OBJECT

public:
    static constexpr int spareRows = 100;

    explicit APlanModel(QObject* parent = nullptr);
    // Stores the sort column and order for the next plan.
    ~APlanModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant footerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void doSort(int id, Qt::SortOrder order) override;
    QVariant rowKey(int row) const override;
    int rowOfKey(const QVariant& key) const override;

    // Each of these is one model reset; none goes beyond eight templates.
    void addTemplate(const QString& name);
    // Asks for a new income template; it reaches the document only through apply.
    void createTemplate();
    void removeTemplate(const QString& name);
    void removeAllTemplates();

    // The rows that name an envelope.
    int envelopeRowCount() const;
    // The row's amounts converted to the view, each rounded, then added; in hundredths.
    qint64 rowTotal(int row) const;
    // An amount in hundredths from the template's frequency to the view's (toView) or back.
    qint64 convertAmount(qint64 amount, const XTemplate& t, bool toView) const;
    // Stores an amount typed in the view into a template column, telling the user when the
    // template's frequency cannot hold it exactly. False, storing nothing, when what it
    // comes to in the template's frequency is beyond what the budget can hold.
    bool setAmount(int row, int section, qint64 viewAmount);

    // Why OK cannot write the plan as it stands, naming the envelope and template; empty
    // when it can.
    QString refusal() const;
    // Writes the plan into the document: the envelopes' plan flags and names, and the lines
    // and amount of every template of the plan. Writes nothing while refusal() has a reason.
    void apply();

    // The view frequency, an XTemplateSpan.
    qint32 span = SpanMonth;
    QList<APlanRow> rows;
    // Copies of the plan's templates in column order.
    QList<XTemplate> templates;
    // Templates in the plan that found no column; the plan leaves them as they are.
    QStringList unshownTemplates;

public slots:
    // 0 to 3 set the view frequency; any value repaints.
    void updateSpan(int i);

private:
    void reload();
    // The plan template of a section, or -1 for a section that shows none.
    int templateOfSection(int section) const;
    bool isEditable(const QModelIndex& index) const;
    qint64 columnTotal(int k) const;
    // The envelope the row's name stands for in the document as it is: the envelope of that
    // name, else the row's own envelope, which the name renames; -1 for an envelope still to
    // be made.
    qint32 targetOf(const APlanRow& row) const;
    // The total plan template k comes to once apply has written every row's share; targets
    // holds each row's envelope as refusal found it.
    OvExactSum totalAfter(int k, const std::vector<qint32>& targets) const;
    // Empty when the plan may give the envelope a new share of the template, else why not.
    QString whyNotWritable(const XTemplate& t, qint32 envelopeId, qint64 share,
                           const QString& envelopeName) const;
    // convertAmount's value in currency units, before it is rounded to money.
    double convertUnits(qint64 amount, const XTemplate& t, bool toView) const;
};

#endif // APLANMODEL_H
