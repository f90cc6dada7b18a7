#ifndef IMPORTFILE_H
#define IMPORTFILE_H

#include <QString>

#include <functional>

#include "import/importmatch.h"

class MainWindowFace;
class VelmoraData;
class QWidget;

// The one entry point of the statement import. An empty path asks the user for a
// statement file; any other text is taken as the file to import. It reports every problem
// to the user itself and throws nothing. Once the import is settled and about to change the
// budget, ready is asked whether it may go on (the caller takes its checkpoint there); false
// ends it with nothing changed. A try that changes nothing (the same file again, a
// cancelled question, a refused file) never asks it, so the checkpoint stays the one from
// before the last import that changed the budget.
void importFile(const QString& path, const std::function<bool()>& ready = {});

// The checkpoint importFile asks for once its options dialog has stored the account's
// options: ready, run with the budget counted as unchanged where what the dialog stored is
// its only change since modifiedBefore was read, so that the checkpoint is a copy of the
// budget's file rather than the whole budget written anew.
std::function<bool()> checkpointAfterOptions(VelmoraData& document, bool modifiedBefore,
                                             const std::function<bool()>& ready);

// What importFile does once its options dialog is accepted: the statement file (of a kind
// importFile takes, by its suffix) read and booked with the options given, every question,
// refusal and notice shown over the main window.
void importStatement(const QString& path, const ImportOptions& options,
                     const std::function<bool()>& ready = {});

// The booking's questions put to the user in boxes over parent; beforeChange as given.
ImportQuestions importQuestionsOver(QWidget* parent, const std::function<bool()>& beforeChange = {});

// What the user is shown of a booking that went through (not cancelled): the account's
// ledger, and that nothing was new or that a checkpoint was taken before it (which the
// summary then records).
void showImportDone(MainWindowFace* window, const ImportOptions& options, ImportSummary& summary);

#endif // IMPORTFILE_H
