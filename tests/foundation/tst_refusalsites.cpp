#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

// Every warning and critical box of the program is a refusal shown through ovShowRefusal,
// or a question: a box that offers a choice. This test reads the sources as the build
// does and lists every other one, so that a new box of its own is seen, not added by habit.
class TestRefusalSites : public QObject
{
    Q_OBJECT

private slots:
    void scannerFinds_data();
    void scannerFinds();
    void everyBoxIsARefusalOrAQuestion();
    void everyKnownQuestionStillAsks();
};

namespace {

// The one place a refusal is shown.
const QString refusalBox = QStringLiteral("foundation/ovrefusalbox.cpp");

// Boxes with a warning's icon that ask: each offers a choice (Yes and No, OK and Cancel,
// Overwrite, Save As...). Each is named by its folder and the title as the code writes it.
const QStringList questions = {
    // A changed file or a missing backup folder: overwrite, save elsewhere, save without a
    // backup or cancel.
    QStringLiteral("app: tr(\"Save File\")"),
    // The save checks: a cleared, dropped or moved record, Yes or No.
    QStringLiteral("ledger: title"),
    QStringLiteral("ledger: tr(\"Confirm Delete\")"),
    QStringLiteral("ledger: tr(\"Transaction Changed\")"),
    QStringLiteral("templates: tr(\"Delete Template\")"),
};

// The code of a source file without its comments, string literals kept, each line where it
// was.
QString withoutComments(const QString& source)
{
    QString code;
    code.reserve(source.size());
    enum class In { Code, String, Char, LineComment, BlockComment } in = In::Code;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (in) {
        case In::Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                in = In::LineComment;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                in = In::BlockComment;
                ++i;
                continue;
            }
            // A quote after a digit separates the digits of a number (999'999).
            if (c == QLatin1Char('"'))
                in = In::String;
            else if (c == QLatin1Char('\'') && !(i > 0 && source.at(i - 1).isDigit()))
                in = In::Char;
            code += c;
            break;
        case In::String:
        case In::Char:
            code += c;
            if (c == QLatin1Char('\\') && i + 1 < source.size()) {
                code += next;
                ++i;
            } else if (c == QLatin1Char(in == In::String ? '"' : '\'')) {
                in = In::Code;
            }
            break;
        case In::LineComment:
            if (c == QLatin1Char('\n')) {
                in = In::Code;
                code += c;
            }
            break;
        case In::BlockComment:
            if (c == QLatin1Char('\n'))
                code += c;
            else if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                in = In::Code;
                ++i;
            }
            break;
        }
    }
    return code;
}

// The arguments of the call whose opening bracket is at open, each with its blanks folded.
QStringList argumentsAt(const QString& code, qsizetype open)
{
    QStringList arguments;
    QString current;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open + 1; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inString) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < code.size())
                current += code.at(++i);
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (depth-- == 0)
                break;
        } else if (c == QLatin1Char(',') && depth == 0) {
            arguments << current.simplified();
            current.clear();
            continue;
        }
        current += c;
    }
    arguments << current.simplified();
    return arguments;
}

// The code with the insides of its string literals blanked, each character where it was:
// a box named inside a text is no box.
QString withoutStrings(const QString& code)
{
    QString masked = code;
    QChar quote; // the quote of the literal the character is in, none outside one
    for (qsizetype i = 0; i < masked.size(); ++i) {
        const QChar c = masked.at(i);
        if (quote.isNull()) {
            if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !(i > 0 && masked.at(i - 1).isDigit())))
                quote = c;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < masked.size()) {
            masked[i] = masked[i + 1] = QLatin1Char(' ');
            ++i;
        } else if (c == quote) {
            quote = QChar();
        } else if (c != QLatin1Char('\n')) {
            masked[i] = QLatin1Char(' ');
        }
    }
    return masked;
}

struct BoxSite
{
    QString key;   // folder and title, as the lists above name a box
    QString where; // file and line
};

// Every warning or critical box the code opens: the static functions, a box built with
// such an icon, and an icon set afterwards.
QList<BoxSite> boxesIn(const QString& file, const QString& source)
{
    static const QRegularExpression opened(
        QStringLiteral(R"(QMessageBox::(?:warning|critical)\s*(?<call>\()|)"
                       R"(QMessageBox\s*(?:\w+\s*)?(?<built>[({])\s*QMessageBox::(?:Warning|Critical)\b|)"
                       R"(setIcon\s*\(\s*QMessageBox::(?:Warning|Critical)\b)"));
    const QString code = withoutComments(source);
    const QString folder = file.section(QLatin1Char('/'), 0, 0);
    QList<BoxSite> sites;
    for (QRegularExpressionMatchIterator it = opened.globalMatch(withoutStrings(code)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype open = std::max(match.capturedStart(u"call"), match.capturedStart(u"built"));
        const QString title = open < 0 ? QStringLiteral("setIcon") : argumentsAt(code, open).value(1);
        const int line = int(code.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
        sites.append(
            {folder + QStringLiteral(": ") + title, file + QLatin1Char(':') + QString::number(line)});
    }
    return sites;
}

// Every box of the program's sources, outside the refusal box: the tests, benchmarks,
// fuzzers and scripts open none the user sees, and a build folder holds no source.
QList<BoxSite> programBoxes()
{
    const QDir root(QStringLiteral(VELMORA_SOURCE_DIR));
    const QSet<QString> outside = {QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("fuzz"),
                                   QStringLiteral("scripts")};
    QList<BoxSite> sites;
    for (const QString& top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (outside.contains(top)
            || QFileInfo::exists(root.filePath(top + QStringLiteral("/CMakeCache.txt"))))
            continue;
        QDirIterator it(root.filePath(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString file = root.relativeFilePath(path);
            QFile source(path);
            if (file == refusalBox || !source.open(QIODevice::ReadOnly))
                continue;
            sites << boxesIn(file, QString::fromUtf8(source.readAll()));
        }
    }
    return sites;
}

} // namespace

// The reader of the sources, on planted code: what it must find and what it must pass by.
void TestRefusalSites::scannerFinds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("static warning") << "QMessageBox::warning(this, tr(\"Error\"), text, QMessageBox::Ok);"
                                    << QStringList{"app: tr(\"Error\")"};
    QTest::newRow("static critical over lines")
        << "QMessageBox::critical(\n    nullptr,\n    QCoreApplication::translate(\"main\", \"Cannot, "
           "Start\"),\n"
           "    problem);"
        << QStringList{"app: QCoreApplication::translate(\"main\", \"Cannot, Start\")"};
    QTest::newRow("box built with a warning's icon")
        << "QMessageBox box(QMessageBox::Warning, tr(\"Export\"), text, QMessageBox::Ok, parent);"
        << QStringList{"app: tr(\"Export\")"};
    QTest::newRow("box built on the heap")
        << "auto* box = new QMessageBox(QMessageBox::Critical, title, text);" << QStringList{"app: title"};
    QTest::newRow("icon set later") << "QMessageBox box;\nbox.setIcon(QMessageBox::Warning);"
                                    << QStringList{"app: setIcon"};
    QTest::newRow("in a comment") << "// QMessageBox::warning(this, tr(\"Old\"), text);\n"
                                     "/* QMessageBox::critical(this, tr(\"Older\"), text); */"
                                  << QStringList();
    QTest::newRow("in a string") << "const char* help = \"QMessageBox::warning(\";" << QStringList();
    QTest::newRow("the one helper and an information")
        << "ovShowRefusal(this, {tr(\"Error\"), text});\nQMessageBox::information(this, tr(\"Done\"), text);"
        << QStringList();
}

void TestRefusalSites::scannerFinds()
{
    QFETCH(QString, code);
    QFETCH(QStringList, keys);
    QStringList found;
    for (const BoxSite& site : boxesIn(QStringLiteral("app/planted.cpp"), code))
        found << site.key;
    QCOMPARE(found, keys);
}

void TestRefusalSites::everyBoxIsARefusalOrAQuestion()
{
    const QList<BoxSite> sites = programBoxes();
    QVERIFY2(!sites.isEmpty(), "no box found: the sources were not read");
    QStringList own;
    for (const BoxSite& site : sites)
        if (!questions.contains(site.key))
            own << site.where + QStringLiteral("  ") + site.key;
    // The failure's message is cut short; the whole list is in the log.
    for (const QString& site : own)
        qInfo("%s", qPrintable(site));
    QVERIFY2(own.isEmpty(),
             qPrintable(QStringLiteral("Boxes of their own; show a refusal through ovShowRefusal:\n")
                        + own.join(QLatin1Char('\n'))));
}

// A question the list names that the code no longer asks leaves room for a box of its own
// under its title.
void TestRefusalSites::everyKnownQuestionStillAsks()
{
    QSet<QString> keys;
    for (const BoxSite& site : programBoxes())
        keys.insert(site.key);
    QStringList gone;
    for (const QString& key : questions)
        if (!keys.contains(key))
            gone << key;
    QVERIFY2(gone.isEmpty(), qPrintable(QStringLiteral("Listed, but asked nowhere:\n") + gone.join('\n')));
}

QTEST_GUILESS_MAIN(TestRefusalSites)
#include "tst_refusalsites.moc"
