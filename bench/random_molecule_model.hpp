// The random 39,999-atom model of small molecules that benchmarks copy back before each run.
#pragma once

#include <memory>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "shell/text_lines.hpp"
#include "tests/support/headless_session.hpp"
#include "tests/support/random_model.hpp"

namespace gittron::bench {

struct Model {
    std::unique_ptr<AtomTable> atoms = std::make_unique<AtomTable>();
    std::unique_ptr<BondTable> bonds = std::make_unique<BondTable>();
    void restore() const {
        atom_table = *atoms;
        bond_table = *bonds;
    }
};

// A fresh program state holding the model (with a small graphics window when asked for).
inline Model random_molecule_model(bool window) {
    testing_support::start_headless_program(window);
    set_text_echo_to_stdout(false);
    testing_support::build_random_molecules(kAtomLimit, 25.0, 7);
    Model m;
    *m.atoms = atom_table;
    *m.bonds = bond_table;
    return m;
}

}  // namespace gittron::bench
