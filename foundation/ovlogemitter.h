#pragma once

#include <QObject>
#include <QString>

// Hands every written log line to listeners: a listener on emitEntryN sees each line of
// level N or a more important one.
class OvLogEmitter : public QObject
{
    Q_OBJECT
public:
    explicit OvLogEmitter(QObject* parent = nullptr);
    ~OvLogEmitter() override;

signals:
    void emitEntry0(QString entry);
    void emitEntry1(QString entry);
    void emitEntry2(QString entry);
    void emitEntry3(QString entry);
    void emitEntry4(QString entry);
    void emitEntry5(QString entry);
};
