#pragma once

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QKeyEvent;

// A line edit for picking a name from a known list while typing: its completion pop-up
// lists every item, opens on Down, on a double-click or on focus, and can complete the
// typed text in place. A key pressed while the field is still hidden is replayed once it
// is shown, so the key that starts editing a table cell is not lost.
class OvLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // A click on a button while the completer's list is open closes the list and reaches the
    // button, once.
    static void passClicksThrough(QCompleter* completer);

    OvLineEdit(const QStringList& items, bool sortedCaseInsensitive, bool autoComplete,
               QWidget* parent = nullptr);
    OvLineEdit(QCompleter* completer, bool autoComplete, QWidget* parent = nullptr);
    explicit OvLineEdit(QWidget* parent = nullptr);
    ~OvLineEdit() override;

    void setCompletionList(const QStringList& items, bool sortedCaseInsensitive);
    // Makes the field pick from a list of names, shown in the order given: the list opens
    // on focus and on a double-click, and typing completes in place. Every field that
    // names an account or an envelope is set up here.
    void setNameList(const QStringList& names);
    void setAutoComplete(bool on);
    void setPopupOnFocus(bool on);
    void setPopupOnDoubleClick(bool on);
    int indexOfText(const QString& text) const;
    void selectRow(int row);

    void setVisible(bool visible) override;

signals:
    void onCompleterSelected();

public slots:
    void onChanged(const QString& text);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void createCompleter(bool sortedCaseInsensitive);
    void prepareCompleter(QCompleter* completer);
    void installItems(QStringList items);
    void openPopup();
    bool popupHidden() const;

    bool autoComplete = false;
    bool inChange = false;
    bool popupOnFocus = false;
    bool popupOnDoubleClick = true;
    QKeyEvent* pendingKey = nullptr;
    // The end of the shown text that the last completion added to what was typed.
    QString completedTail;
};
