// Shell fixture with typed sessions: lines typed into the command reader, whose start-up
// file only returns, then Q.
#pragma once

#include <string>
#include <vector>

#include "app/commands/command_reader.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron::testing_support {

class CommandSessionFixture : public ShellFixture {
protected:
    void type_session(const std::vector<std::string>& typed) {
        write("gtn99.ini", "Y R\n");
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        for (const auto& line : typed) headless::type_line(line);
        headless::type_line("Q");
        READCO();
    }
};

}  // namespace gittron::testing_support
