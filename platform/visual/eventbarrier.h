#pragma once
// The toolkit's application object with the layer's event barrier: an
// exception that leaves any handler the toolkit runs (an event, a filter, a
// signal, a timer) is handed to Application->HandleException; the toolkit
// itself cannot unwind one. Makes nothing when an application object exists.
#include <exception>

#include "platform/runtime/system.h"

void MakeToolkitApplication(int& argc, char** argv);

// The operator's text for an exception that is none of the program's own
// (a standard library's, whose texts are English; null for one that is not
// even a standard exception): Swedish, saying that the action stopped and
// what to do, with the system's reason where it has one.
String ExceptionText(const std::exception* e);
