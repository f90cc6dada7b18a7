#ifndef EXPORTWRITER_H
#define EXPORTWRITER_H

#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <functional>

class QIODevice;
class QWidget;

// The one writer of the program's exports. A report, the plan or a ledger hands it its rows,
// each cell marked as text or as an amount, and it writes them as a CSV file or as the
// tab-separated lines a spreadsheet takes from the clipboard. A text a spreadsheet would run
// as a formula is written as text; an amount the money formatter wrote stays a number. The
// file goes through the safe writer: a failed export leaves an earlier file as it was.
class ExportWriter
{
public:
    enum class Kind { Text, Money };
    enum class Format { Csv, Clipboard };
    struct Cell
    {
        QString text;
        Kind kind = Kind::Text;
    };
    static Cell text(const QString& value) { return Cell{value, Kind::Text}; }
    static Cell money(const QString& amountText) { return Cell{amountText, Kind::Money}; }

    // CSV: every field quoted, a double quote inside turned into an apostrophe, a line feed
    // after each row. Clipboard: fields joined by tabs; a tab or line break inside a field
    // becomes a space, so that no part of a text becomes a cell or a row of its own; a line
    // feed after each row.
    //
    // Each row is written as it is added, and nothing of it is kept: without a device into
    // the text the writer holds (writtenText, copyToClipboard), with one into the device as
    // UTF-8 (no byte-order mark), a block at a time.
    explicit ExportWriter(Format format = Format::Clipboard, QIODevice* device = nullptr);

    void addRow(const QList<Cell>& cells);
    // A row of texts alone, such as a header.
    void addTexts(const QStringList& texts);
    // One cell of the row being written, and the row's end.
    void addCell(const QString& text, Kind kind);
    void endRow();

    // The text written, for a writer without a device.
    const QString& writtenText() const { return written; }
    void copyToClipboard() const;
    // Hands the block not yet written to the device. False when the device refused a block
    // (then nothing more is written).
    bool flush();

    // Runs the export of a table whose settings class is settingsClass: asks for the file,
    // starting at "<class>.ExportFileName" (default "Default.ExportDir" and baseName with the
    // suffix), has fill() hand over the rows, writes them (UTF-8, no byte-order mark) and
    // stores the file's folder under both keys. A file that cannot be written is named in a
    // warning that says why; the earlier file stays, nothing is stored. False when nothing was
    // written.
    static bool exportCsv(QWidget* parent, const QString& settingsClass, const QString& baseName,
                          const std::function<void(ExportWriter&)>& fill);
    // The file of an export, the rows fill() hands over written as they come, through the safe
    // writer. False, with the writer's reason, when it could not be written.
    static bool writeCsvFile(const QString& path, const std::function<void(ExportWriter&)>& fill,
                             QString* reason);

    // The export file dialog's name filter, and the suffix of the name it proposes.
    static QString nameFilter();
    static QString suffix() { return QStringLiteral(".csv"); }

    // A text as a spreadsheet is to read it: behind an apostrophe when it begins with "=", "+",
    // "-", "@", a tab or a carriage return, which would start a formula there.
    static QString guarded(const QString& text);

private:
    void putField(const QString& text, Kind kind);

    Format format;
    QIODevice* device;
    QString written;  // without a device: the whole text; with one: the row being written
    QByteArray block; // with a device: UTF-8 not yet handed to it
    QStringEncoder encoder;
    bool rowStarted = false;
    bool failed = false;
};

#endif // EXPORTWRITER_H
