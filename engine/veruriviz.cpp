// The program's entry point.
#include "console/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
