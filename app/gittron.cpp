// GITTRON: draws models of crystal and molecular structures.
#include "platform/system_services.hpp"
#include "app/main_program.hpp"

int main(int argc, char** argv) {
    gittron::set_command_line(argc, argv);
    return gittron::GITTRON();
}
