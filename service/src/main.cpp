/*
 * Hands the command line to the cli module and returns its result as the exit status.
 */
#include "cli/commands.hpp"

int main(int argc, char** argv) { return sonvera::cli::run(argc, argv); }
