#pragma once

#include <QMap>
#include <QString>
#include <QTableView>
#include <QVariant>

class OvTableViewModel;

// Shows an OvTableViewModel: keeps the selected row (by its key) and column across model
// rebuilds, lays the columns out over the viewport in proportion to width weights, and
// lets Tab and Backtab walk from cell to cell without opening an editor. Typing never
// jumps to another row.
class OvTableView : public QTableView
{
    Q_OBJECT
public:
    struct Selection
    {
        QVariant key;
        int column = -1;
    };

    OvTableView(OvTableViewModel* model, const QString& settingsName, const QMap<int, double>& widthWeights,
                int defaultSortId, int defaultSortOrder, QWidget* parent = nullptr);
    ~OvTableView() override;

    Selection getSelection();
    void selectItem(const QVariant& key, int column);
    void resetColumns();

    virtual void setSettings();
    virtual void getSettings(int defaultSortId, int defaultSortOrder);

    // The least width of the section, whatever its share: none beyond the header's minimum
    // section size here. A view whose columns get wider than their shares this way needs
    // to scroll sideways to the rest.
    virtual int columnFloor(int section) const;

    // A key that opens no editor, on a cell that cannot be edited, would otherwise make
    // the first row whose text it begins current, and the next key would edit that row.
    void keyboardSearch(const QString& search) override;

public slots:
    virtual void onBeforeUpdate();
    virtual void onAfterUpdate();
    void onSectionResized(int col, int oldSize, int newSize);
    void onSortIndicatorChanged(int col, Qt::SortOrder order);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    OvTableViewModel* m_model;
    QString m_settingsName;
    Selection m_selection;
    bool m_resizing = false;
    // Weight of each width key; a key that is absent weighs 0.
    QMap<int, double> m_widthWeights;
};
