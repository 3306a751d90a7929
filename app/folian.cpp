// FOLIAN: prints the manual files gtn97.mn1 and gtn97.mn2 of the current folder into
// page-numbered text files.
#include <filesystem>
#include <iostream>

#include "manual/folian.hpp"

int main() {
    gittron::Folian folian(std::cin, std::cout, std::filesystem::current_path());
    return gittron::MANMAI(folian);
}
