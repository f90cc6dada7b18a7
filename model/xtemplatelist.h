#ifndef XTEMPLATELIST_H
#define XTEMPLATELIST_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "model/xtemplate.h"

class AccountList;
class EnvelopeList;
class QDataStream;

// What deleting accounts does to the templates, by name in key order: those booked into
// one of the accounts (their own account or either side of a transfer) are deleted with
// it; account multiples that only send a share to one lose that line and its amount.
struct XTemplateAccountUse
{
    QStringList deleted;
    QStringList losingLines;
};

// The document's named templates, kept by name (case-sensitive, in QString order). Every
// template stored through add or replace is reset to a pattern that names no stored record;
// deletions of accounts and envelopes are followed; every change is announced once.
class XTemplateList : public QObject
{
    Q_OBJECT

public:
    explicit XTemplateList(QObject* parent = nullptr);
    ~XTemplateList() override;

    // A copy of the named template, or a blank one.
    XTemplate get(const QString& name) const;
    bool contains(const QString& name) const;
    QStringList names(bool inPlanOnly) const;

    // Stores a copy of t under a name of its own ("Rent", "Rent (2)", ...) and returns it.
    QString add(const XTemplate& t);
    // Puts t in the place of the template called oldName.
    void replace(const QString& oldName, const XTemplate& t);
    void remove(const QString& name);
    void clear();

    // The number of templates that name the envelope, on either side or in a line.
    int envelopeReferences(qint32 id) const;
    // What deleting the accounts will do to the templates (accountDeleted does it).
    XTemplateAccountUse accountUse(const QList<qint32>& ids) const;

    // False at the first template that does not validate.
    bool validateAll(const AccountList& accounts, const EnvelopeList& envelopes) const;

    // False at the first template that holds what the program cannot store
    // (XTemplate::isStorable).
    bool allStorable() const;

    // Reads the templates section. Every template read is kept, also one that no longer
    // validates against the trees read from the same file: it is the user's, and the
    // program itself can leave one behind (an account deleted since, a wizard left early).
    // Marks the stream ReadCorruptData on damage. Of two records of one name, which only a
    // damaged file holds, the later is kept; namesReadTwice() then names them.
    void read(QDataStream& in);
    // The names of which the last read met more than one record, each once.
    const QStringList& namesReadTwice() const { return readTwice; }

    QMap<QString, XTemplate> templates;

signals:
    void changed();

public slots:
    void accountDeleted(int id);
    void envelopeDeleted(int id, int newId);

private:
    QStringList readTwice;
};

// Writes the templates section.
QDataStream& operator<<(QDataStream& out, const XTemplateList& list);

// Sorts template lines in place by an XTemplateField ordering; fields outside 1 to 7 leave
// the list as it is. The maps give account and envelope ids their names.
void sortXTemplates(QList<XTemplate>& lines, int field, Qt::SortOrder order,
                    const QMap<qint32, QString>& accountNames, const QMap<qint32, QString>& envelopeNames);

#endif // XTEMPLATELIST_H
