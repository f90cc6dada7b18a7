// Every table's and list's heading, squeezed into a section narrower than its text, shows
// the beginning of its text cut at its end with an ellipsis, or nothing where not even that
// fits: never the middle of the text with its first and last letters clipped.
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/ledger/ledgerbudget.h"

namespace {

// Notes every text the style draws, with the room and the font it is drawn in.
class LabelLog : public QProxyStyle
{
public:
    struct Label
    {
        QString text;
        QRect room;
        QFont font;
    };

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        labels.append({text, rect, painter->font()});
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }

    mutable QList<Label> labels;
};

// What is wrong with the label shown for a heading, or nothing.
QString labelProblem(const LabelLog::Label& label, const QString& heading)
{
    // The metrics use the font the label was actually painted in, which can differ from the
    // header's own font, so the width compared below is the painted width.
    const QFontMetrics metrics(label.font);
    // Width of the painted text in pixels, compared with the room's width.
    const int wide = metrics.horizontalAdvance(label.text);
    // The message names the painted text, the heading it stands for, its width and its room, so a
    // failure report can be read without rerunning the test.
    const QString shown = QStringLiteral("\"%1\" for \"%2\", %3 px in a room of %4")
                              .arg(label.text, heading)
                              .arg(wide)
                              .arg(label.room.width());
    // Checked first, so even the full heading or a correct elided prefix fails when it overflows
    // its room.
    if (wide > label.room.width())
        return QStringLiteral("wider than its room: ") + shown;
    // An empty label (nothing fits) and the whole heading (it fits) both pass, once the width
    // check has held.
    if (label.text.isEmpty() || label.text == heading)
        return QString();
    const QChar ellipsis(0x2026);
    // For heading "Amount", the label "Am…" passes because "Am" begins the heading, while "mou" or
    // "mount" fails because it lacks the trailing ellipsis or its prefix.
    if (!label.text.endsWith(ellipsis) || !heading.startsWith(label.text.chopped(1)))
        return QStringLiteral("not the beginning of the heading: ") + shown;
    return QString();
}

// A view of each kind, made over the budget inside the window, with a header to look at.
using MakeView = std::function<QHeaderView*(LedgerBudget&, QWidget&)>;

QHeaderView* ledgerTable(LedgerBudget& b, QWidget& window)
{
    // Kept static so the pointer the model holds stays valid after return; each call replaces the
    // previous row's config, whose window and model are already destroyed.
    static std::unique_ptr<XViewConfig> config;
    config = std::make_unique<XViewConfig>(LedgerSide::Account, b.checking, XViewFilterMode::ViewAll);
    auto* model = new XModel(config.get(), &window);
    // Loads the budget's records before the view is built over the model.
    model->refresh(true);
    return (new XTableView(model, &window))->horizontalHeader();
}

QHeaderView* splitLines(LedgerBudget& b, QWidget& window)
{
    // Static because the model keeps a pointer to this list; it holds a single split line to the
    // Rent envelope.
    static QList<XTemplate> lines;
    XTemplate line;
    line.type = ActMultKid;
    line.envelope = b.rent;
    lines = {line};
    auto* model = new XTemplateMultModel(ActMult, &lines, &window);
    return (new XTemplateMultView(model, ActMult, &window))->horizontalHeader();
}

QHeaderView* templateList(LedgerBudget&, QWidget& window)
{
    return (new XTemplateListWidget(&window))->view->horizontalHeader();
}

QHeaderView* accountList(LedgerBudget&, QWidget& window)
{
    return (new AccountListWidget(&window))->listView->header();
}

QHeaderView* envelopeList(LedgerBudget&, QWidget& window)
{
    return (new EnvelopeListWidget(&window))->view->header();
}

} // namespace

// Lets MakeView be stored in and fetched from a QTest data column.
Q_DECLARE_METATYPE(MakeView)

class TestTableHeadings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(velmora); }

    void narrowSectionsElideAtTheirEnd_data()
    {
        QTest::addColumn<MakeView>("make");
        // The window widths are chosen so that at least one section of each view is narrower than
        // its heading, which the test checks.
        QTest::addColumn<int>("width"); // of the window that holds the view
        QTest::newRow("ledger") << MakeView(ledgerTable) << 260;
        QTest::newRow("split lines") << MakeView(splitLines) << 150;
        QTest::newRow("template list") << MakeView(templateList) << 120;
        QTest::newRow("account list") << MakeView(accountList) << 80;
        QTest::newRow("envelope list") << MakeView(envelopeList) << 110;
    }

    void narrowSectionsElideAtTheirEnd()
    {
        QFETCH(MakeView, make);
        QFETCH(int, width);
        LedgerBudget b;
        QWidget window;
        QHeaderView* header = make(b, window);
        // Zero margins and zeroed minimum sizes let the view fill the window and shrink to the
        // given width instead of its preferred size.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(header->parentWidget());
        window.setMinimumSize(0, 0);
        header->parentWidget()->setMinimumSize(0, 0);
        window.resize(width, 300);
        window.show();
        // Grabbing the viewport below needs the window to be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A section whose heading wants more room than it has, at least one.
        QStringList problems;
        int squeezed = 0;
        for (int section = 0; section < header->count(); ++section) {
            // Hidden or zero-width sections draw no label and are skipped.
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
                continue;
            const QString heading = header->model()->headerData(section, Qt::Horizontal).toString();
            LabelLog log;
            // A fresh style per section means the log only holds labels painted during this
            // section's grab.
            header->setStyle(&log);
            const QRect place(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                              header->height());
            // Sections scrolled wholly outside the viewport cannot be grabbed; the style is
            // restored before skipping.
            if (place.right() < 0 || place.left() >= header->viewport()->width()) {
                header->setStyle(nullptr);
                continue;
            }
            // Grabbing forces a paint of just this rectangle, which routes each label through
            // LabelLog::drawItemText.
            header->viewport()->grab(place);
            // The application style is restored before the log goes out of scope at the end of the
            // iteration.
            header->setStyle(nullptr);
            const QFontMetrics metrics(header->font());
            // Counts sections whose heading is wider than the section in the header's font, so the
            // test proves something was actually squeezed.
            if (metrics.horizontalAdvance(heading) > header->sectionSize(section))
                ++squeezed;
            for (const LabelLog::Label& label : std::as_const(log.labels)) {
                // The grab can also paint parts of neighbouring sections; only labels centred in
                // this section are judged against its heading.
                if (!place.contains(label.room.center()))
                    continue;
                const QString problem = labelProblem(label, heading);
                if (!problem.isEmpty())
                    problems << problem;
            }
        }
        // Without a squeezed section the elision checks would pass trivially.
        QVERIFY2(squeezed > 0, "no heading was narrower than its text");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTableHeadings)
#include "tst_tableheadings.moc"
