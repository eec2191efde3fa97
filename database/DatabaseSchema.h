#pragma once
// The layout of the delegate database's table files: the one source from
// which the template folders are made and against which old databases are
// brought up to date.
#include <vector>

#include "platform/data/db.h"

struct TemplateTable {
  String FileName;  // as the program opens it, e.g. "Delegate.DB"
  TTableSchema Schema;
};

// The ten table files of one delegate database.
const std::vector<TemplateTable>& DelegateDatabaseTables();
// The shared tables of the databases root (template folder "DBTemplates2").
const std::vector<TemplateTable>& SharedTables();
// The working tables of the databases root (template folder "DBWork"),
// replaced by their empty templates at every start.
const std::vector<TemplateTable>& WorkTables();
// The table of a file name (any letter case); EDatabaseError when unknown.
const TTableSchema& DelegateDatabaseSchema(const String& fileName);

// Writes every given table as an empty file into the folder, made when missing.
void WriteTemplateFolder(const String& folder, const std::vector<TemplateTable>& tables);
