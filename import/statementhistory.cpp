/*
 * Reads and keeps, in the budget's file settings, how an account's earlier statements of one kind
 * were laid out, and holds a statement's closing balance against the account's balance before it.
 * It also asks the user the questions an import cannot settle alone. statementHistory gathers what
 * an import starts from, closingBalanceFit calls its balanceBefore, and rememberLayout merges what
 * the import learned back under the same key. Each question is a modal box that returns once
 * answered.
 */
#include "import/statementhistory.h"

#include "import/importrepeats.h"
#include "import/importtexts.h"
#include "model/velmoradata.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace {

QString layoutKey(qint32 accountId, const QString& kind)
{
    // Example: kind "csv" and account 12 give "XImport.Layout.csv.12"; statementHistory and
    // rememberLayout share this key.
    return QStringLiteral("XImport.Layout.%1.%2").arg(kind).arg(accountId);
}

} // namespace

StatementHistory statementHistory(const VelmoraData& document, qint32 accountId, const QString& kind)
{
    StatementHistory history;
    // No kept text gives a layout with every part unknown.
    history.earlier = StatementLayout::fromText(
        document.settings.value(SettingsScope::File, layoutKey(accountId, kind), QString()).toString());
    const AccountNode* account = document.accounts.accountById(accountId);
    // An id of no account reads as no card's account.
    history.cardAccount = account && account->type == CreditCard;
    const XManager* manager = &document.manager;
    // The reader keeps a pointer to the document's manager, so the history must not outlive the
    // document.
    history.balanceBefore = [manager, accountId](const QDate& date) {
        return accountBalanceBefore(*manager, accountId, date);
    };
    return history;
}

std::optional<BalanceFit> closingBalanceFit(const XImportList& items, qint64 closing, const QDate& start,
                                            const StatementHistory& history)
{
    if (items.isEmpty() || !history.balanceBefore)
        return std::nullopt;
    QDate first = start;
    qint64 sum = 0;
    for (const XImportItem& item : items) {
        // Without a start, the earliest valid line date is the first day; with none valid, the
        // invalid start is passed on as it is.
        if (!start.isValid() && item.date.isValid() && (!first.isValid() || item.date < first))
            first = item.date;
        if (__builtin_add_overflow(sum, item.amount, &sum))
            return std::nullopt;
    }
    const std::optional<qint64> opening = history.balanceBefore(first);
    qint64 asWritten = 0;
    qint64 swapped = 0;
    // Swapping payments and deposits negates every amount, so the swapped reading ends at the
    // opening balance minus the sum.
    if (!opening || __builtin_add_overflow(*opening, sum, &asWritten)
        || __builtin_sub_overflow(*opening, sum, &swapped))
        return std::nullopt;
    return BalanceFit{asWritten == closing, swapped == closing};
}

void rememberLayout(VelmoraData& document, qint32 accountId, const QString& kind,
                    const StatementLayout& layout)
{
    if (layout.isEmpty())
        return;
    const QString key = layoutKey(accountId, kind);
    StatementLayout kept =
        StatementLayout::fromText(document.settings.value(SettingsScope::File, key, QString()).toString());
    const QString before = kept.toText();
    kept.update(layout);
    // Written only when the merge changed the text, so an import that learned nothing new leaves
    // the setting as it was.
    if (kept.toText() != before)
        document.settings.setValue(SettingsScope::File, key, kept.toText());
}

SignsAnswer askSignsInDoubt(const StatementLinesInDoubt& lines, const QString& kind, bool cardAccount,
                            QWidget* parent)
{
    // Any kind other than "csv" gets the OFX question.
    const QString text = kind == QLatin1String("csv") ? importText(importtexts::csvSignsQuestion)
                                                      : importText(importtexts::ofxSignsQuestion);
    QMessageBox question(QMessageBox::Question, importText(importtexts::signsTitle),
                         text.arg(lines.inWords()), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         parent);
    question.button(QMessageBox::Yes)->setText(importText(importtexts::bookAsPaidOut));
    question.button(QMessageBox::No)->setText(importText(importtexts::bookAsWritten));
    question.setDefaultButton(cardAccount ? QMessageBox::Yes : QMessageBox::No);
    question.setEscapeButton(QMessageBox::Cancel);
    // Escape, and any result other than Yes or No, gives Cancel.
    switch (question.exec()) {
    case QMessageBox::Yes:
        return SignsAnswer::ByKind;
    case QMessageBox::No:
        return SignsAnswer::AsWritten;
    default:
        return SignsAnswer::Cancel;
    }
}

namespace {

// The question which way round a statement's dates are read: Yes reads them day first when
// yesDayFirst, No the other way round, and Cancel gives no answer.
std::optional<bool> askOrderQuestion(const QString& text, bool yesDayFirst, QWidget* parent)
{
    QMessageBox question(QMessageBox::Question, importText(importtexts::dateOrderTitle), text,
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    // The Yes label follows yesDayFirst, so whichever way Yes reads the dates, its text and the
    // returned value agree.
    question.button(QMessageBox::Yes)
        ->setText(yesDayFirst ? importText(importtexts::readDayFirst)
                              : importText(importtexts::readMonthFirst));
    question.button(QMessageBox::No)
        ->setText(yesDayFirst ? importText(importtexts::readMonthFirst)
                              : importText(importtexts::readDayFirst));
    question.setEscapeButton(QMessageBox::Cancel);
    switch (question.exec()) {
    case QMessageBox::Yes:
        return yesDayFirst;
    case QMessageBox::No:
        return !yesDayFirst;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<bool> askDateOrder(bool dayFirst, int lines, const QString& account, QWidget* parent)
{
    // One line takes its own wording; more lines put the count into the other.
    const QString count = lines == 1 ? importText(importtexts::oneLineFalls)
                                     : importText(importtexts::manyLinesFall).arg(lines);
    // The question's text names the earlier order, the opposite of the one asked for.
    const QString text = dayFirst ? importText(importtexts::earlierMonthFirstQuestion)
                                  : importText(importtexts::earlierDayFirstQuestion);
    // The earlier imports read the other way round: reading that way is the first answer.
    return askOrderQuestion(text.arg(count, account), !dayFirst, parent);
}

std::optional<bool> askUntoldDateOrder(bool dayFirst, const QString& asked, const QString& other,
                                       QWidget* parent)
{
    const QString text = dayFirst ? importText(importtexts::untoldDayFirstQuestion)
                                  : importText(importtexts::untoldMonthFirstQuestion);
    // Unlike askDateOrder, Yes here reads in the asked order.
    return askOrderQuestion(text.arg(asked, other), dayFirst, parent);
}
