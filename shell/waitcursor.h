#ifndef WAITCURSOR_H
#define WAITCURSOR_H

// The wait cursor over the program's windows for as long as the object lives, whichever way
// the step it covers ends: for a step that can take seconds on a large budget or file. A box
// or dialog that opens meanwhile (a question in the middle of an import) shows the ordinary
// pointer for as long as it is open, since it waits for the user and not the user for it.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

#endif // WAITCURSOR_H
