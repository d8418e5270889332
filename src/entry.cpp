/*
 * Starts the program and hands back RunBanner's result as exit status.
 */
#include "main.hpp"

int main(int argc, char** argv) { return RunBanner(argc, argv); }
