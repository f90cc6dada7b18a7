#ifndef XCOMPLETERMODEL_H
#define XCOMPLETERMODEL_H

#include <QAbstractListModel>
#include <QString>
#include <vector>

// One payee text that the completion offers, with the newest record that carries it.
struct XCompleterEntry
{
    qint32 xid = -1;
    QString text;
    QString search; // the text in ovSearchForm, as the completer matches it
};

// The distinct payees of recent records, in the order of their UTF-16 code units (case
// counts, no locale), each with the xid of its newest record. A snapshot: it follows no
// change of the records until it is reloaded.
class XCompleterModel : public QAbstractListModel
{
public:
    // The role of an entry's search form.
    static constexpr int SearchRole = Qt::UserRole;

    explicit XCompleterModel(QObject* parent = nullptr);
    ~XCompleterModel() override;

    // Index rows carry the entry's xid as their internal id.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Rebuilds the entries from the document's records of the last
    // "XCompleterFilter.autoCompleteDepth" months: mode 0 one account's, mode 1 one
    // envelope's, any other mode every record.
    void reload(int mode, qint32 id);

    // The first entry whose text does not order before text, or entries.end().
    std::vector<XCompleterEntry>::const_iterator lowerBound(const QString& text) const;

    std::vector<XCompleterEntry> entries;
};

#endif // XCOMPLETERMODEL_H
