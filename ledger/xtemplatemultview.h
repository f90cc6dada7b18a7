#ifndef XTEMPLATEMULTVIEW_H
#define XTEMPLATEMULTVIEW_H

#include <QPointer>
#include <QString>
#include <QTableView>

#include "foundation/ovmoney.h"

class XTemplate;
class XTemplateMultModel;

// The table of a multiple's lines in the transaction and template editors. It adds lines
// that make up the rest of the owner's total, deletes the selected one, sorts on a header
// click and shares the width among its columns by weights kept per view type. Tab and
// Backtab walk the cells without opening editors.
class XTemplateMultView : public QTableView
{
    Q_OBJECT

public:
    XTemplateMultView(XTemplateMultModel* model, int viewType, QWidget* parent = nullptr);
    ~XTemplateMultView() override;

    // Appends an envelope line (type 5 in an account multiple, 7 in an envelope multiple)
    // in the root envelope, whose amount makes the lines add up to total.
    void addMultItem(const OvMoney& total);
    // Appends an account-transfer line for the first account that is not a group; with no
    // such account nothing is added.
    void addMultActXfrItem(const OvMoney& total);

    void reset() override;
    // Room for the lines (up to a dozen) and a blank row for the next, so that a split's
    // lines show without scrolling where the screen has the room.
    QSize sizeHint() const override;
    // Typing never jumps to another line; a key on a cell that opens no editor does nothing.
    void keyboardSearch(const QString& search) override;

    bool resizing = false;
    XTemplateMultModel* model;
    int viewType;
    double widthType = 50;
    double widthDesc = 450;
    double widthLabel = 200;
    double widthMoney = 150;

public slots:
    void sectionResized(int column, int oldSize, int newSize);
    void setSortIndicator(int column, Qt::SortOrder order);
    void onDelMultItem();

protected:
    // Return ends the cell being typed in and moves on to the next cell; it never reaches
    // the dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void appendLine(XTemplate& line, const OvMoney& total);
    void applyColumnWidths();
    double storedWeight(const char* option, double defaultWeight) const;
    QString settingsPrefix() const;

    // The editor that Return ends; the cursor moves on once it has closed.
    QPointer<QWidget> editorLeftByReturn;
};

#endif // XTEMPLATEMULTVIEW_H
