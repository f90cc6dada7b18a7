#ifndef MAINTABVIEW_H
#define MAINTABVIEW_H

#include "shell/maintabviewface.h"

// The ledger tab area of the main window: one tab per open account or envelope ledger,
// found again by the ledger's id, closed by its button, Escape, Ctrl+W or Ctrl+F4, with a
// picture behind the tabs while no ledger covers it.
class MainTabView : public MainTabViewFace
{
    Q_OBJECT

public:
    explicit MainTabView(QWidget* parent = nullptr);
    ~MainTabView() override;

    // An id of -1 asks the user for the account or envelope first.
    void openAccountView(qint32 accountId, XViewFilterMode mode) override;
    void openEnvelopeView(qint32 envelopeId, XViewFilterMode mode) override;
    void closeAllTabs();

    // The tab text of a ledger: the name, padded with spaces to ten characters.
    static QString paddedTabText(const QString& name);

public slots:
    void onCloseTab(int index);
    void onTabBarClicked(int index);
    void doOpenAccountView();
    void doOpenEnvelopeView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void focusPage(QWidget* page);
    // Finishes an edit open on the page on show before the tabs change; false when its
    // cell refused the text.
    bool finishPageEditing();
};

#endif // MAINTABVIEW_H
