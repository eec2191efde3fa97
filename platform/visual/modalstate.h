#pragma once
// Whether a modal window (a modal form, the program's message box) runs
// now: a window that loses the focus to one of them has not been left by
// the operator, only interrupted.

// The modal loops running now, 0 when none.
int ModalLoopsRunning();
