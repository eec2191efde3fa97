#pragma once
// The toolkit's application object with the layer's event barrier: an
// exception that leaves any handler the toolkit runs (an event, a filter, a
// signal, a timer) is handed to Application->HandleException; the toolkit
// itself cannot unwind one. Makes nothing when an application object exists.
void MakeToolkitApplication(int& argc, char** argv);
