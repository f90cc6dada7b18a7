#include "templates/aplanmodel.h"

#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"
#include "model/envelopelist.h"
#include "model/settingskeys.h"
#include "model/xdata.h"
#include "model/xtemplatelist.h"
#include "shell/mainwindowface.h"
#include "shell/messageboxdialog.h"
#include "templates/xtemplatenewdialog.h"

#include <QColor>
#include <QDialogButtonBox>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

const QString sortFieldKey = QStringLiteral("APlanModel::sortField");
const QString sortOrderKey = QStringLiteral("APlanModel::sortOrder");
const QString showTweaksKey = SettingsKeys::name(SettingsKeys::APlanShowTweaks);

const int leftAligned = Qt::AlignLeft | Qt::AlignVCenter;
const int rightAligned = Qt::AlignRight | Qt::AlignVCenter;

// How often a frequency unit comes in a year; an unknown unit counts once.
double perYear(qint32 unit)
{
    switch (unit) {
    case SpanDay:
        return 365.0;
    case SpanWeek:
        return 52.0;
    case SpanMonth:
        return 12.0;
    default:
        return 1.0;
    }
}

// Amounts typed by the user can reach the ends of the 64-bit range; their sums wrap as the
// template store's do instead of overflowing.
qint64 plus(qint64 a, qint64 b)
{
    return qint64(quint64(a) + quint64(b));
}

bool isKnownColumn(int id)
{
    return (id >= 0 && id < APlanRow::maxTemplates) || id == APlanColumnId::Envelope
           || id == APlanColumnId::Total || id == APlanColumnId::Order;
}

template <typename T>
int compareNumbers(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

APlanModel::APlanModel(QObject* parent)
    : OvTableViewModel(parent)
{
    // The stored sort comes from the settings store; anything this model cannot sort by
    // falls back to the default.
    const VelmoraSettings& settings = document().settings;
    bool ok = false;
    const int field =
        settings.value(SettingsScope::Application, sortFieldKey, int(APlanColumnId::Envelope)).toInt(&ok);
    m_sortId = ok && isKnownColumn(field) ? field : int(APlanColumnId::Envelope);
    m_sortOrder = settings.value(SettingsScope::Application, sortOrderKey, 0).toInt() == 1
                      ? Qt::DescendingOrder
                      : Qt::AscendingOrder;
    reload();
}

APlanModel::~APlanModel()
{
    VelmoraSettings& settings = document().settings;
    settings.setValue(SettingsScope::Application, sortFieldKey, m_sortId);
    settings.setValue(SettingsScope::Application, sortOrderKey, int(m_sortOrder));
}

void APlanModel::reload()
{
    beginUpdate();
    rows.clear();
    templates.clear();
    unshownTemplates.clear();
    m_columns.clear();
    m_columns.append({APlanColumnId::Order, tr("Order"), 2, false});
    m_columns.append({APlanColumnId::Envelope, tr("Envelope"), 0, true});
    m_columns.append({APlanColumnId::Total, tr("Total"), 1, true});

    VelmoraData& doc = document();
    const QStringList planNames = doc.templates.names(true);
    for (const QString& name : planNames) {
        if (templates.size() >= APlanRow::maxTemplates) {
            unshownTemplates.append(name);
            continue;
        }
        m_columns.append({int(templates.size()), name, 1, true});
        templates.append(doc.templates.get(name));
    }
    for (int k = int(templates.size()); k < APlanRow::maxTemplates; ++k)
        m_columns.append({k, QString(), 1, true});

    // Position by position through the tree's pre-order, so that each envelope is found
    // once even where names are not yet unique (a fresh envelope has none).
    EnvelopeList& envelopes = doc.envelopes;
    const int count = envelopes.count();
    qint32 order = 0;
    for (int i = 0; i < count; ++i) {
        const EnvelopeNode* node = envelopes.envelopeAt(i);
        if (!node->inPlan)
            continue;
        APlanRow row;
        row.envelopeId = node->id;
        row.name = node->name;
        row.order = ++order;
        for (int k = 0; k < templates.size(); ++k)
            row.amounts[size_t(k)] = templates.at(k).envelopeAmount(node->id).raw();
        rows.append(row);
    }
    for (int i = 0; i < spareRows; ++i) {
        APlanRow row;
        row.order = ++order;
        rows.append(row);
    }

    sortById(-1, m_sortOrder);
    endUpdate();
}

int APlanModel::rowCount(const QModelIndex&) const
{
    return int(rows.size());
}

int APlanModel::templateOfSection(int section) const
{
    const int k = section - 2;
    return k >= 0 && k < templates.size() ? k : -1;
}

QVariant APlanModel::data(const QModelIndex& index, int role) const
{
    const int section = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const int r = index.row();
        if (r < 0 || r >= rows.size() || section < 0 || section >= templates.size() + 2)
            return QVariant();
        const APlanRow& row = rows.at(r);
        if (row.name.isEmpty())
            return QVariant();
        if (section == 0)
            return row.name;
        if (section == 1)
            return OvMoney(rowTotal(r)).formatMoney(Separators);
        const int k = section - 2;
        return OvMoney(convertAmount(row.amounts[size_t(k)], templates.at(k), true)).formatMoney(Separators);
    }
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return section == 0 ? leftAligned : rightAligned;
    default:
        return QVariant();
    }
}

QVariant APlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // The templates' current names, not the titles of the build: templates come and go.
        const int id = visibleSectionToId(section);
        if (id == APlanColumnId::Envelope)
            return tr("Envelope");
        if (id == APlanColumnId::Total)
            return tr("Total");
        if (id >= 0 && id < templates.size())
            return templates.at(id).name;
        return QString();
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return OvTableViewModel::headerData(section, orientation, role);
    }
}

QVariant APlanModel::footerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        if (section < 0 || section >= templates.size() + 2)
            return QVariant();
        if (section == 0)
            return tr("Total");
        qint64 sum = 0;
        if (section == 1) {
            for (int r = 0; r < rows.size(); ++r)
                sum = plus(sum, rowTotal(r));
        } else {
            sum = columnTotal(section - 2);
        }
        return OvMoney(sum).formatMoney(Separators);
    }
    case Qt::TextAlignmentRole:
        return section == 0 ? leftAligned : rightAligned;
    default:
        return QVariant();
    }
}

qint64 APlanModel::columnTotal(int k) const
{
    qint64 sum = 0;
    const XTemplate& t = templates.at(k);
    for (const APlanRow& row : rows)
        sum = plus(sum, convertAmount(row.amounts[size_t(k)], t, true));
    return sum;
}

bool APlanModel::isEditable(const QModelIndex& index) const
{
    const int r = index.row();
    const int section = index.column();
    if (!index.isValid() || r < 0 || r >= rows.size() || section < 0 || section >= templates.size() + 2)
        return false;
    if (section == 1)
        return false;
    return section == 0 || !rows.at(r).name.isEmpty();
}

Qt::ItemFlags APlanModel::flags(const QModelIndex& index) const
{
    if (isEditable(index))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

bool APlanModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isEditable(index))
        return false;
    const int r = index.row();
    if (index.column() == 0) {
        // Envelope names are stored trimmed; comparing the typed text untrimmed would miss
        // the envelope it means, or leave a blank row that still stands for one.
        APlanRow& row = rows[r];
        const QString text = value.toString().trimmed();
        const bool wasNamed = !row.name.isEmpty();
        const qint32 before = wasNamed ? targetOf(row) : -2;
        row.name = text;
        if (text.isEmpty()) {
            row.order = 1000;
            row.amounts.fill(0);
        } else {
            if (!wasNamed)
                row.order = -1;
            // A row that comes to stand for another envelope shows what the templates give
            // that one, in the plan before or not; an envelope still to be made has nothing.
            const qint32 after = targetOf(row);
            if (after != before) {
                for (int k = 0; k < templates.size(); ++k)
                    row.amounts[size_t(k)] = templates.at(k).envelopeAmount(after).raw();
            }
        }
    } else {
        // The typed text must read as an amount, and both it and what it comes to in the
        // template's own frequency must be amounts the budget can hold; otherwise the cell
        // keeps what it held.
        QString refusal;
        const std::optional<OvMoney> typed = variantToStorableMoney(value.toString(), &refusal);
        if (!typed)
            return refuse({tr("Bad Amount"), refusal});
        if (!setAmount(r, index.column(), typed->raw()))
            return refuse({tr("Bad Amount"), amountBeyondBoundMessage()});
    }
    // The whole row: a new amount changes the row's total, a cleared name empties every cell.
    emit dataChanged(this->index(r, 0), this->index(r, columnCount() - 1), {});
    return true;
}

bool APlanModel::setAmount(int row, int section, qint64 viewAmount)
{
    const int k = templateOfSection(section);
    if (k < 0)
        return true;
    const XTemplate& t = templates.at(k);
    const double units = convertUnits(viewAmount, t, false);
    // A template that never comes takes 0 for whatever is typed.
    if (t.count != 0 && !toStorableMoney(units))
        return false;
    if (row < 0 || row >= rows.size())
        return true;
    // The figure the cell shows stands for the amount as it is; converting it back would
    // store its rounding.
    if (viewAmount == convertAmount(rows.at(row).amounts[size_t(k)], t, true))
        return true;
    const qint64 stored = toMoney(units).raw();
    const qint64 back = convertAmount(stored, t, true);
    // Stored before the notice runs its own event loop.
    rows[row].amounts[size_t(k)] = stored;
    if (back != viewAmount && MessageBoxDialog::shouldDisplay(showTweaksKey)) {
        MessageBoxDialog notice(showTweaksKey, tr("Altered Amount"),
                                tr("The amount you entered will be altered slightly because the frequency of "
                                   "the template doesn't fit perfectly with the current frequency of the "
                                   "view.\n\nIt may be easier to change the view frequency to match the "
                                   "template you are editing."),
                                QDialogButtonBox::Ok, gMainWindow);
        notice.exec();
    }
    return true;
}

qint64 APlanModel::convertAmount(qint64 amount, const XTemplate& t, bool toView) const
{
    // A count or period of 0 makes the quotient infinite or NaN, which toMoney turns into 0.
    return toMoney(convertUnits(amount, t, toView)).raw();
}

double APlanModel::convertUnits(qint64 amount, const XTemplate& t, bool toView) const
{
    const double a = double(amount) / 100.0;
    const double n = double(t.count);
    const double m = double(t.period);
    const double fromYear = perYear(t.span);
    const double viewYear = perYear(span);
    if (toView)
        return ((a * n) / m) * fromYear / viewYear;
    return (m / n) * ((a * viewYear) / fromYear);
}

qint64 APlanModel::rowTotal(int row) const
{
    if (row < 0 || row >= rows.size())
        return 0;
    const APlanRow& r = rows.at(row);
    qint64 sum = 0;
    for (int k = 0; k < templates.size(); ++k)
        sum = plus(sum, convertAmount(r.amounts[size_t(k)], templates.at(k), true));
    return sum;
}

int APlanModel::envelopeRowCount() const
{
    return int(
        std::count_if(rows.cbegin(), rows.cend(), [](const APlanRow& row) { return !row.name.isEmpty(); }));
}

void APlanModel::doSort(int id, Qt::SortOrder order)
{
    const bool descending = order == Qt::DescendingOrder;
    if (id == APlanColumnId::Order) {
        std::stable_sort(rows.begin(), rows.end(), [descending](const APlanRow& a, const APlanRow& b) {
            return descending ? a.order > b.order : a.order < b.order;
        });
        return;
    }
    if (id == APlanColumnId::Total) {
        for (int r = 0; r < rows.size(); ++r)
            rows[r].total = rowTotal(r);
    }
    auto compare = [id](const APlanRow& a, const APlanRow& b) {
        if (id == APlanColumnId::Envelope)
            return a.name.localeAwareCompare(b.name);
        if (id == APlanColumnId::Total)
            return compareNumbers(a.total, b.total);
        if (id >= 0 && id < APlanRow::maxTemplates)
            return compareNumbers(a.amounts[size_t(id)], b.amounts[size_t(id)]);
        return 0;
    };
    // Named rows stay above the unnamed ones in both directions; the key orders each group.
    std::stable_sort(rows.begin(), rows.end(), [&](const APlanRow& a, const APlanRow& b) {
        const bool aNamed = !a.name.isEmpty();
        const bool bNamed = !b.name.isEmpty();
        if (aNamed != bNamed)
            return aNamed;
        const int c = compare(a, b);
        return descending ? c > 0 : c < 0;
    });
}

QVariant APlanModel::rowKey(int row) const
{
    if (row >= 0 && row < rows.size() && !rows.at(row).name.isEmpty())
        return rows.at(row).name;
    return QStringLiteral("APLANROW:%0").arg(row);
}

int APlanModel::rowOfKey(const QVariant& key) const
{
    const QString text = key.toString();
    if (text.contains(QLatin1String("APLANROW"))) {
        const int colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return 0;
        const int next = text.indexOf(QLatin1Char(':'), colon + 1);
        bool ok = false;
        const int row = text.mid(colon + 1, next < 0 ? -1 : next - colon - 1).toInt(&ok, 10);
        return ok ? row : 0;
    }
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.at(r).name == text)
            return r;
    }
    return int(rows.size());
}

void APlanModel::addTemplate(const QString& name)
{
    const XTemplateList& store = document().templates;
    if (templates.size() >= APlanRow::maxTemplates || !store.contains(name))
        return;
    beginUpdate();
    const XTemplate t = store.get(name);
    const size_t k = size_t(templates.size());
    templates.append(t);
    // Rows that name no envelope keep nothing: a spare row has none yet, and a cleared
    // row's old envelope is leaving the plan.
    for (APlanRow& row : rows)
        row.amounts[k] = row.name.isEmpty() ? 0 : t.envelopeAmount(targetOf(row)).raw();
    endUpdate();
}

void APlanModel::createTemplate()
{
    if (templates.size() >= APlanRow::maxTemplates)
        return;
    // Templates added to the plan but not yet stored take their names too.
    QStringList taken = document().templates.names(false);
    for (const XTemplate& t : templates)
        taken.append(t.name);
    XTemplateNewDialog dialog(&taken, false, gMainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    beginUpdate();
    const size_t k = size_t(templates.size());
    templates.append(dialog.tmpl);
    for (APlanRow& row : rows)
        row.amounts[k] = 0;
    endUpdate();
}

void APlanModel::removeTemplate(const QString& name)
{
    int k = 0;
    while (k < templates.size() && templates.at(k).name != name)
        ++k;
    if (k == templates.size())
        return;
    beginUpdate();
    for (APlanRow& row : rows) {
        std::copy(row.amounts.begin() + k + 1, row.amounts.end(), row.amounts.begin() + k);
        row.amounts.back() = 0;
    }
    templates.removeAt(k);
    endUpdate();
}

void APlanModel::removeAllTemplates()
{
    beginUpdate();
    templates.clear();
    // All means the plan's templates that found no column too, or the next plan would show
    // one of them again.
    unshownTemplates.clear();
    for (APlanRow& row : rows)
        row.amounts.fill(0);
    endUpdate();
}

void APlanModel::updateSpan(int i)
{
    if (i >= SpanDay && i <= SpanYear)
        span = i;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

qint32 APlanModel::targetOf(const APlanRow& row) const
{
    EnvelopeList& envelopes = document().envelopes;
    if (!row.name.isEmpty() && envelopes.hasName(row.name))
        return envelopes.envelopeByName(row.name)->id;
    return row.envelopeId;
}

QString APlanModel::whyNotWritable(const XTemplate& t, qint32 envelopeId, qint64 share,
                                   const QString& envelopeName) const
{
    if (t.type != ActMult && t.type != EnvMult)
        return tr("The template \"%1\" is not split into lines, so the plan cannot change the share it "
                  "gives the envelope \"%2\". Change the template in the template list instead, or set "
                  "the share back to what it was.")
            .arg(t.name, envelopeName);
    XTemplate written = t;
    // An envelope transfer that names no envelope comes from the root.
    if (written.type == EnvMult && written.envelope == -1)
        written.envelope = 0;
    if (written.type == EnvMult && envelopeId != -1 && envelopeId == written.envelope)
        return tr("The template \"%1\" transfers out of the envelope \"%2\", so it cannot also give "
                  "that envelope a share. Set the share back to what it was, or choose another envelope "
                  "for the template to come from in the template list.")
            .arg(t.name, envelopeName);
    // The template as the share would leave it; an envelope still to be made stands in as
    // another envelope of the tree, whose line is judged by the same rules.
    const VelmoraData& doc = document();
    EnvelopeList& envelopes = document().envelopes;
    qint32 line = envelopeId;
    for (int i = 0; line == -1 && i < envelopes.count(); ++i) {
        if (envelopes.envelopeAt(i)->id != written.envelope)
            line = envelopes.envelopeAt(i)->id;
    }
    if (line == -1)
        return QString();
    written.setEnvelopeAmount(line, OvMoney(share), QString());
    const XTemplateValidity validity = written.validate(doc.accounts, envelopes);
    if (!validity.valid)
        return tr("The template \"%1\" cannot take the share typed for the envelope \"%2\": %3 Correct "
                  "the template in the template list first, or set the share back to what it was.")
            .arg(t.name, envelopeName, validity.messages.value(0));
    return QString();
}

QString APlanModel::refusal() const
{
    EnvelopeList& envelopes = document().envelopes;
    // Each named row stands for one envelope, existing or to be made, and no two rows for
    // the same one: the plan could not show the line it would write for both.
    std::set<qint32> ids;
    QStringList newNames;
    std::vector<qint32> targets(size_t(rows.size()), -1);
    for (int r = 0; r < rows.size(); ++r) {
        const APlanRow& row = rows.at(r);
        if (row.name.isEmpty())
            continue;
        const qint32 id = targetOf(row);
        targets[size_t(r)] = id;
        QString twice;
        if (!envelopes.hasName(row.name)) {
            if (newNames.contains(row.name))
                twice = row.name;
            newNames.append(row.name);
        }
        if (twice.isEmpty() && id != -1 && !ids.insert(id).second)
            twice = envelopes.envelopeById(id)->name;
        if (!twice.isEmpty())
            return tr("Two rows of the plan stand for the envelope \"%1\". Clear or rename one of them, "
                      "then press OK again.")
                .arg(twice);
    }
    // Every share typed must be one the template can take and stay valid.
    for (int k = 0; k < templates.size(); ++k) {
        const XTemplate& t = templates.at(k);
        // Each share may fit while the template's total, with its other shares, does not.
        if (!totalAfter(k, targets).storable())
            return tr("The shares of the template \"%1\" add up to more than %2 either way, the most a "
                      "template can hold. Lower a share, then press OK again.")
                .arg(t.name, boundText());
        for (int r = 0; r < rows.size(); ++r) {
            const APlanRow& row = rows.at(r);
            if (row.name.isEmpty())
                continue;
            const qint32 id = targets[size_t(r)];
            const qint64 share = row.amounts[size_t(k)];
            if (share == t.envelopeAmount(id).raw())
                continue;
            const QString why = whyNotWritable(t, id, share, row.name);
            if (!why.isEmpty())
                return why;
        }
    }
    return QString();
}

OvExactSum APlanModel::totalAfter(int k, const std::vector<qint32>& targets) const
{
    // As apply writes it: every envelope a row stands for takes the sum of its rows, a
    // cleared row's envelope gives up its share, an envelope still to be made gets a line.
    const XTemplate& t = templates.at(k);
    const bool negatedLines = t.type != ActMult;
    OvExactSum total;
    total.add(t.amount);
    const auto addShare = [&total, negatedLines](qint64 share) {
        if (negatedLines)
            total.subtract(share);
        else
            total.add(share);
    };
    std::map<qint32, OvExactSum> sums;
    for (int r = 0; r < rows.size(); ++r) {
        const APlanRow& row = rows.at(r);
        const qint32 id = row.name.isEmpty() ? row.envelopeId : targets[size_t(r)];
        if (id == -1 && !row.name.isEmpty())
            addShare(row.amounts[size_t(k)]);
        else if (id != -1)
            sums[id].add(row.amounts[size_t(k)]);
    }
    for (const auto& [id, sum] : sums) {
        const qint64 old = t.envelopeAmount(id).raw();
        if (!sum.fits())
            return sum;
        if (sum.result() == old)
            continue;
        addShare(sum.result());
        addShare(-old);
    }
    return total;
}

void APlanModel::apply()
{
    if (!refusal().isEmpty())
        return;
    VelmoraData& doc = document();
    EnvelopeList& envelopes = doc.envelopes;

    // The envelopes whose rows the user cleared give up their shares. A row that now names
    // another envelope shows that one's shares; the envelope it leaves keeps its own, as an
    // envelope taken out of the plan in its properties does.
    std::set<qint32> leftBehind;
    for (const APlanRow& row : rows) {
        if (row.envelopeId != -1 && row.name.isEmpty())
            leftBehind.insert(row.envelopeId);
    }

    // Only a flag that really changes is written: an envelope told what it already holds
    // would still announce a change and mark the budget modified.
    const auto includeInPlan = [](EnvelopeNode* node, bool in) {
        if (node->inPlan != in)
            node->setData(EnvelopeColumn::InPlan, in);
    };
    // The envelopes, row by row; a name given by an earlier row is seen by later ones.
    for (APlanRow& row : rows) {
        if (row.envelopeId != -1) {
            EnvelopeNode* own = envelopes.envelopeById(row.envelopeId);
            if (row.name.isEmpty()) {
                includeInPlan(own, false);
            } else if (envelopes.hasName(row.name)) {
                EnvelopeNode* named = envelopes.envelopeByName(row.name);
                if (named != own)
                    includeInPlan(own, false);
                includeInPlan(named, true);
                row.envelopeId = named->id;
            } else {
                own->setData(EnvelopeColumn::Name, row.name);
            }
        } else if (!row.name.isEmpty()) {
            if (envelopes.hasName(row.name)) {
                EnvelopeNode* named = envelopes.envelopeByName(row.name);
                includeInPlan(named, true);
                row.envelopeId = named->id;
            } else {
                const qint32 id = envelopes.insertEnvelope(0, 0);
                EnvelopeNode* created = envelopes.envelopeById(id);
                created->setData(EnvelopeColumn::InPlan, true);
                created->setData(EnvelopeColumn::Name, row.name);
                row.envelopeId = id;
            }
        }
    }
    // A later row can take an envelope out of the plan that an earlier row names (a cleared
    // row sorted below the row that took its envelope over). The envelope receives that
    // row's lines, so it stays in the plan, or the next plan could not show them.
    for (const APlanRow& row : rows) {
        if (row.envelopeId != -1 && !row.name.isEmpty())
            includeInPlan(envelopes.envelopeById(row.envelopeId), true);
    }

    // Templates that left the plan keep their lines; those that found no column stay as
    // they are, in the plan.
    QStringList planNames;
    for (const XTemplate& t : templates)
        planNames.append(t.name);
    XTemplateList& store = doc.templates;
    const QStringList storedNames = store.names(false);
    for (const QString& name : storedNames) {
        XTemplate t = store.get(name);
        if (!t.inPlan || planNames.contains(name) || unshownTemplates.contains(name))
            continue;
        t.inPlan = false;
        store.replace(name, t);
    }

    // Each plan template takes the shares its column shows. An envelope whose share is still
    // what the template gave it keeps its lines untouched, and so do the lines the plan does
    // not show (envelopes outside it, account transfers); a template nothing changed in is
    // not stored again.
    for (int k = 0; k < templates.size(); ++k) {
        std::map<qint32, qint64> sums;
        for (const qint32 id : leftBehind)
            sums[id] = 0;
        for (const APlanRow& row : rows) {
            if (row.envelopeId != -1)
                sums[row.envelopeId] = plus(sums[row.envelopeId], row.amounts[size_t(k)]);
        }
        const XTemplate original = templates.at(k);
        XTemplate& t = templates[k];
        const bool stored = storedNames.contains(t.name);
        bool changed = !stored || !t.inPlan;
        t.inPlan = true;
        const QString lineText = t.type == ActMult ? tr("Allocation") : tr("Transfer");
        bool shared = false;
        for (const auto& [envelopeId, sum] : sums) {
            if (original.envelopeAmount(envelopeId).raw() == sum)
                continue;
            // Every typed share passed the refusal; a share that falls to 0 only because its
            // row left the envelope stays where the template cannot take the change.
            if (!whyNotWritable(original, envelopeId, sum, QString()).isEmpty())
                continue;
            if (t.type == EnvMult && t.envelope == -1)
                t.envelope = 0;
            t.setEnvelopeAmount(envelopeId, OvMoney(sum), lineText);
            shared = true;
        }
        // Shares that each fit but together do not are left unwritten rather than stored
        // in a template that its own checks refuse.
        if (shared && !t.validate(doc.accounts, envelopes).valid) {
            t = original;
            t.inPlan = true;
            shared = false;
        }
        if (!changed && !shared)
            continue;
        if (stored)
            store.replace(t.name, t);
        else
            store.add(t);
    }
}
