// Entry point of the milling edition.
#include "StartUp.h"

int main(int argc, char **argv) { return main_global(argc, argv); }
