#pragma once
// A small class library of the tests' own, built as a library of its own:
// its class is named only in a form description.

// The library's registration, called once by whoever uses the library.
void RegisterTestClassLibrary();
