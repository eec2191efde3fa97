// Writes the template folders beside the program from the table layouts in
// code: "DBTemplates" (a new delegate database), "DBTemplates2" (the shared
// tables of the databases root) and "DBWork" (the working tables).
#include <cstdio>

#include "database/DatabaseSchema.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  String appDir = argv[1];
  try {
    WriteTemplateFolder(appDir + "/DBTemplates", DelegateDatabaseTables());
    WriteTemplateFolder(appDir + "/DBTemplates2", SharedTables());
    WriteTemplateFolder(appDir + "/DBWork", WorkTables());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
