// Shell fixtures with typed sessions: lines typed into the command reader, whose start-up
// file only returns, then Q.
#pragma once

#include <string>
#include <vector>

#include "app/commands/command_reader.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron::testing_support {

// Adds typed sessions to a fixture derived from ShellFixture.
template <class Fixture>
class TypedSession : public Fixture {
protected:
    void type_session(const std::vector<std::string>& typed) {
        this->write("gtn99.ini", "Y R\n");
        open_unit(25, this->path("gtn99.ini").string(), OpenMode::old_file);
        for (const auto& line : typed) headless::type_line(line);
        headless::type_line("Q");
        READCO();
    }
};

class CommandSessionFixture : public TypedSession<ShellFixture> {};

}  // namespace gittron::testing_support
