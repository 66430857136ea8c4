// OrvelDriveFileProvider: the system's side of the Orvel Drive file-provider
// domain, run from the command line. `OrvelDriveFileProvider help` lists the
// commands.

#include <iostream>
#include <string_view>
#include <vector>

#include "fileprovider/host/host_program.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return orvel::host::runHost(arguments, std::cout, std::cerr);
}
