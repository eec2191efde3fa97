#pragma once
// The database manager joined to the main window: the list and the file
// operation it works on, the message box, the name prompt, and the main
// window's database command.
#include <memory>

#include "platform/runtime/system.h"

class TMainForm;
class TNamePrompt;

// Fills the manager's links from the main window and lets its database
// command show the manager; run before the manager is made.
void PlugDatabaseManager(TMainForm& main);

// The program's text-input dialog as the manager's name prompt.
std::unique_ptr<TNamePrompt> NewInputStringPrompt(const String& prompt, const String& ok,
                                                  const String& cancel);
