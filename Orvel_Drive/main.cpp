/*
 * Passes the command line to runApplication and returns its exit code.
 */
#include "Orvel_Drive/app/run_application.h"

int main(int argc, char** argv) { return orvel::app::runApplication(argc, argv); }
