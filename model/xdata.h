#ifndef XDATA_H
#define XDATA_H

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

// The numbering of record and template types, as the data file stores them. NoType is a
// free slot of the store (or a template of no kind); 5 to 7 are the lines of a multiple.
enum XTemplateType : qint32 {
    NoType = 0,
    Xfer = 1,
    Simple = 2,
    ActMult = 3,
    EnvMult = 4,
    ActMultKid = 5,
    ActMultKidXfer = 6,
    EnvMultKidXfer = 7
};

// Whether a record of this type is a line of a multiple.
inline bool isLineType(qint32 type)
{
    return type >= ActMultKid && type <= EnvMultKidXfer;
}

// The cleared state of one side of a transaction; 0 occurs only in blank records.
enum ClearedState : qint32 { NotCleared = 1, Pending = 2, Cleared = 3 };

// One transaction record: a fixed-size plain value held in a slot of the store, whose
// number is the record's xid. The text arrays are zero after the text, so two arrays can be
// compared unit by unit over their whole length.
struct XData
{
    static constexpr int codeSize = 16;
    static constexpr int textSize = 64;

    explicit XData(qint32 slot = 0)
        : xid(slot)
    {}

    qint32 xid = 0;
    qint32 type = NoType;
    bool deleting = false;
    bool imported = false;
    qint32 account = 0;
    qint32 envelope = 0;
    qint32 mom = 0;
    qint32 counterpart = 0;
    QDate date;
    QDate bankDate;
    qint32 actCleared = 0;
    qint32 envCleared = 0;
    qint64 amount = 0;
    char16_t code[codeSize] = {};
    char16_t memo[textSize] = {};
    char16_t pyto[textSize] = {};
    char16_t bankPyto[textSize] = {};

    // Whether the slot holds no record.
    bool isFree() const { return type == NoType; }

    // Whether the unit breaks a text that is shown as one line: a control character (a tab,
    // a line break) or a line or paragraph separator, as a paste from another program brings.
    static bool breaksLine(char16_t unit)
    {
        // Printable ASCII holds none of them; only the other units are looked up.
        if (unit >= u' ' && unit <= u'~')
            return false;
        const QChar::Category category = QChar::category(char32_t(unit));
        return category == QChar::Other_Control || category == QChar::Separator_Line
               || category == QChar::Separator_Paragraph;
    }

    // The text as one line: each unit that breaks it a space. Names take it as record texts do.
    static QString oneLine(const QString& text)
    {
        QString line = text;
        for (QChar& unit : line)
            if (breaksLine(unit.unicode()))
                unit = QLatin1Char(' ');
        return line;
    }

    // Writes text into a fixed array: cut to one unit less than the array, zeros after. Every
    // text of a record is one line, whichever way it came (typed, pasted, replaced, read
    // from a statement): a unit that breaks it becomes a space.
    template <int N>
    static void setText(char16_t (&array)[N], const QString& text)
    {
        const int length = std::min<int>(int(text.size()), N - 1);
        const QChar* units = text.constData();
        for (int i = 0; i < length; ++i) {
            const char16_t unit = units[i].unicode();
            array[i] = breaksLine(unit) ? u' ' : unit;
        }
        std::fill(array + length, array + N, char16_t(0));
    }

    // The text of a fixed array: the units up to the first zero.
    template <int N>
    static QString text(const char16_t (&array)[N])
    {
        int length = 0;
        while (length < N && array[length] != 0)
            ++length;
        return QString(reinterpret_cast<const QChar*>(array), length);
    }
};

#endif // XDATA_H
