#pragma once
// The library's classes for window descriptions, registered once by the
// program before its first window is read (later calls do nothing).
void RegisterEcLibrary();
