// The SHELX-type converter SHELIN: an instruction or result file (unit 12) rewritten as
// cards of the program's own data set, in the converters' work file on unit 11.
//
// Lines are split into blank-separated fields. A first field that does not start with a
// letter skips the line. Instructions (a first word of four or more letters) are known by
// their first three letters:
//   TITL  opens the atom section; the line is copied as the title card
//   CELL  wavelength, a, b, c, alpha, beta, gamma: a CELL card
//   LATT  the lattice number (default 1: centrosymmetric, primitive)
//   SYMM  copied as a symmetry card (format 2 only)
//   FVAR  free variables (at most 64), taken modulo 10
//   SFAC  the elements that the atoms' scattering-factor numbers name, in order
//   HKLF  no effect; every other instruction is ignored.
// A first word of at most three letters: REM skips the line everywhere, END closes the
// atom section, L.S. is skipped; any other such line inside the atom section is an atom:
// name, scattering-factor number, x, y, z (fixed parameters 10 + v and free-variable
// references are decoded).
//
// Cards, in this order: the title line, CELL, one ATOM card per atom (the element from
// SFAC; the file's name as label when it reads back as that element, else element and
// serial); with format 2 the SYMM lines, the inversion "DUPL  1-X, 1-Y, 1-Z" when the
// lattice number is not negative, the centring lines of |lattice number| and
// "SPGR  symops"; "STOP" last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "structure/foreign_records.hpp"

namespace gittron {

inline constexpr int32_t kShelxMaxFreeVariables = 64;
inline constexpr std::string_view kShelxTooManyFreeVariables = " *** Too many FVAR values (max. = 64) ***";

// A coordinate as the file writes it, decoded: |v| <= 19 is v, or v - 10 above 5 (a fixed
// parameter); above 19 it refers to free variable m = trunc(|v| / 10) with p = |v| - 10m:
// fv(m) * p, or p * (1 - fv(m)) for a negative v. False (reference := m) when fv(m) is not
// among the values given.
bool decode_shelx_coordinate(double v, const std::vector<double>& free_variables, double& decoded,
                             int64_t& reference);

// The card label of a SHELX atom: its own name when the card reader reads it back as the
// element (letters equal to the element, up to four digits, one suffix letter), else the
// element with the name's serial.
std::string shelx_atom_label(std::string_view name, std::string_view element);

// Converts the lines of a file with format 1 (asymmetric unit) or 2 (with the file's
// symmetry). Changes no global state. Not ok, with one line naming the file, when no
// atom is found.
ForeignConversion convert_shelx_records(const std::vector<std::string>& records, int32_t format,
                                        std::string_view file_name);

// The converter as the data-set reader calls it (format 1 or 2): unit 12 open at its
// start; see run_foreign_conversion for the result.
void SHELIN(int32_t& format);

}  // namespace gittron
