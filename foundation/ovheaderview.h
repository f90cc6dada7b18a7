#ifndef OVHEADERVIEW_H
#define OVHEADERVIEW_H

#include <QHeaderView>

class QTableView;
class QTreeView;

// A header whose labels show whole or cut at their end with an ellipsis, never clipped at
// both sides: the toolkit's own header centres a label wider than its section and lets the
// section's edges cut off its first and last letters.
class OvHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit OvHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Puts a header of this kind in the place of the view's own horizontal header, set up as
    // the view had set up its own; call it before the view's header is set up further.
    static OvHeaderView* install(QTableView* view);
    static OvHeaderView* install(QTreeView* view);

    // The label the section shows in a room of the given width, in the font given.
    static QString fittedText(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void takeSetUpOf(const QHeaderView* old);
};

#endif // OVHEADERVIEW_H
