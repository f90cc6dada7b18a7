/*
 * Constructs and destroys the abstract tab area; subclasses implement the ledger views.
 */
#include "shell/maintabviewface.h"

MainTabViewFace::MainTabViewFace(QWidget* parent)
    : QTabWidget(parent)
{}

MainTabViewFace::~MainTabViewFace() = default;
