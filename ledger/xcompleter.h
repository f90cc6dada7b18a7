#ifndef XCOMPLETER_H
#define XCOMPLETER_H

#include <QCompleter>
#include <QString>

class QAbstractItemView;
class XCompleterModel;

// Completes a payee field from the payees of recent records and reports, when the user
// picks one, the newest record that carries it, so that its owner can offer to fill the
// rest of the transaction from that record. Typed text matches an entry without regard to
// case, as the user's locale lowers letters, and whatever Unicode form either is in.
class XCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit XCompleter(QWidget* parent = nullptr);
    ~XCompleter() override;

    // Mode 0 one account's payees, mode 1 one envelope's, any other mode all of them.
    void reload(int mode, qint32 id);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The typed text as the entries are matched with it: in one Unicode form and lowered
    // as the user's locale lowers it (ovSearchForm).
    QStringList splitPath(const QString& path) const override;
    // The entry as it is written, never its search form.
    QString pathFromIndex(const QModelIndex& index) const override;

    bool arrowKeyUsed = false;
    QAbstractItemView* popupView = nullptr;
    XCompleterModel* model = nullptr;

signals:
    void onSelected(int xid);

public slots:
    void activated(const QString& item);

private:
    void select(const QString& item);
};

#endif // XCOMPLETER_H
