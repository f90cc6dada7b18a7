#ifndef XCOMPLETER_H
#define XCOMPLETER_H

#include <QCompleter>
#include <QString>

class QAbstractItemView;
class XCompleterModel;

// Completes a payee field from the payees of recent records and reports, when the user
// picks one, the newest record that carries it, so that its owner can offer to fill the
// rest of the transaction from that record.
class XCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit XCompleter(QWidget* parent = nullptr);
    ~XCompleter() override;

    // Mode 0 one account's payees, mode 1 one envelope's, any other mode all of them.
    void reload(int mode, qint32 id);

    bool eventFilter(QObject* watched, QEvent* event) override;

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
