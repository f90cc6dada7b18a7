#ifndef VELMORAAPPLICATION_H
#define VELMORAAPPLICATION_H

#include <QApplication>

// The program's application object. Besides Qt's own work it takes the files the desktop
// hands to the running program and writes statement files into the command block.
class VelmoraApplication : public QApplication
{
    Q_OBJECT

public:
    VelmoraApplication(int& argc, char** argv);

    void postQif(const QString& path);
    void postOfx(const QString& path);
    void postCsv(const QString& path);
    void postQzv(const QString& path);

    // Posts a file of a kind of statement (fileTypeOf gives its command) or a "QZV" file;
    // answers whether the file type was one of them.
    bool postByType(int fileType, const QString& path);

protected:
    bool event(QEvent* e) override;

private:
    void post(qint32 command, const QString& path);
};

#endif // VELMORAAPPLICATION_H
