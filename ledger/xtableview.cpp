#include "ledger/xtableview.h"

XTableView::XTableView(QWidget* parent)
    : QTableView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

XTableView::~XTableView() = default;
