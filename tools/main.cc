// Entry point of kvtable.
#include "tools/kvtable.h"

int main(int argc, char** argv) { return kvtable::Main(argc, argv); }
