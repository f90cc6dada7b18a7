#ifndef MODELTESTERLOG_H
#define MODELTESTERLOG_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Collects what QAbstractItemModelTester reports (its category "qt.modeltest") while it
// lives and passes every other message on; the handler before it is put back when it goes,
// also when a check returns early.
class ModelTesterLog
{
public:
    ModelTesterLog()
    {
        collected().clear();
        previous() = qInstallMessageHandler(collect);
    }
    ~ModelTesterLog() { qInstallMessageHandler(previous()); }
    ModelTesterLog(const ModelTesterLog&) = delete;
    ModelTesterLog& operator=(const ModelTesterLog&) = delete;

    const QStringList& texts() const { return collected(); }

private:
    static QStringList& collected()
    {
        static QStringList texts;
        return texts;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && QByteArray(context.category) == "qt.modeltest") {
            collected() << text;
            return;
        }
        if (previous())
            previous()(type, context, text);
    }
};

} // namespace testsupport

#endif // MODELTESTERLOG_H
