#ifndef TREELISTVIEW_H
#define TREELISTVIEW_H

#include "model/settingskeys.h"

#include <QList>
#include <QString>
#include <QTreeView>

#include <functional>

class QMenu;
class QWidget;

// What the account and envelope tree views of the panes do alike: the view's set-up, the
// display flags kept in the application settings under the keys the derived view names and
// the relative column widths under the view's key prefix, the widths computed from the
// weights on every resize and rescaled by a hand resize, the selected ids, and the expansion
// restored after every model reset.
// The two amount columns are moneyColumn and the one after it.
class TreeListView : public QTreeView
{
    Q_OBJECT

public:
    ~TreeListView() override;

    // The distinct ids of the selected rows, in selection order.
    QList<qint32> selectedIds() const;

    // The width that shows every name, with its indentation and icon, and every shown
    // figure whole, beside the columns of a fixed width, with the view's frame and its
    // vertical scroll bar.
    int wantedWidth() const;

    // Runs the menu with its top-left corner at the button's lower right pixel.
    static void execMenuAtCorner(QMenu* menu, const QWidget* button);

    void reset() override;

public slots:
    // Rescales the weight of a column the user resized by hand and stores the settings.
    void sectionResized(int column, int oldSize, int newSize);
    // Reads the settings again and lays the columns out anew.
    void updateSettings();

protected:
    // The pane's display options that the settings dialog shows too.
    struct DisplayKeys
    {
        SettingsKeys::Key displayBalance;
        SettingsKeys::Key displayRecBalance;
        SettingsKeys::Key alternateColors;
    };

    TreeListView(const QString& keyPrefix, const DisplayKeys& displayKeys, int moneyColumn, QWidget* parent);

    // The set-up every pane view shares; the derived constructor calls it once its own
    // members are in place, so that the settings it reads are all of them.
    void setUpView(const QString& objectName);

    virtual void loadSettings();
    virtual void saveSettings();
    virtual void applyColumnWidths();
    // The width of a money column: its share of the view, but never less than its widest
    // figure or its heading takes, so that figures show whole before names do.
    double moneyWidth(double share, int column) const;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    // Runs edit for each selected id in turn and stops at the first that answers false,
    // the user's Cancel.
    void forEachSelectedUntilCancel(const std::function<bool(qint32)>& edit);

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    bool resizing = false;
    bool displayBalance = true;
    bool displayRecBalance = false;
    double colWidthLabel = 600;
    double colWidthMoney = 250;
    bool alternateColors = false;

private:
    // The settings key of a name under the view's prefix.
    QString key(const char* name) const;
    // The widest name among the rows under parent and their descendants, with its indentation.
    int widestName(const QModelIndex& parent, int depth) const;

    QString keyPrefix;
    DisplayKeys displayKeys;
    int moneyColumn;
};

#endif // TREELISTVIEW_H
