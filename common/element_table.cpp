/*
 * Turns three constant lists, ordered by atomic number, into the shared element table, and unpacks
 * the radii words stored there. The constructor codes each symbol through element_code_of_symbol
 * and packs two radii into one signed integer. The two radius functions undo that packing, so the
 * factor 10000 must stay the same in all three places.
 */
#include "common/element_table.hpp"

#include <cctype>
#include <cstdlib>

namespace gittron {

namespace {

// Position n - 1 holds atomic number n. A list shorter than kElementCount would still compile but
// leave null pointers, which the constructor would pass on to be dereferenced.
constexpr const char* kSymbols[kElementCount] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge",
    "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd",
    "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd",
    "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm"};

// Van der Waals radius / ionic radius in thousandths of an Angstrom; negative van der Waals
// values mark the entries whose packed word is negative.
constexpr int32_t kRadii[kElementCount][2] = {
    {-1200, 1200}, {-1150, 1150}, {1600, 680},   {1600, 360},   {1650, 100},   {-1600, 1600}, {-1500, 1460},
    {-1400, 1380}, {-1350, 1330}, {-1300, 1300}, {2000, 1000},  {2000, 650},   {2050, 470},   {2000, 330},
    {1900, 310},   {-1850, 1800}, {-1800, 1800}, {-1750, 1750}, {2000, 1450},  {2000, 1060},  {2000, 810},
    {2050, 520},   {2100, 700},   {2200, 600},   {2200, 800},   {2150, 720},   {2100, 680},   {2100, 620},
    {2100, 520},   {2100, 670},   {2150, 550},   {2100, 460},   {2000, 500},   {-2000, 2000}, {-1950, 1950},
    {-1900, 1900}, {2200, 1660},  {2200, 1200},  {2250, 900},   {2250, 650},   {2300, 680},   {2400, 600},
    {2400, 560},   {2350, 650},   {2300, 610},   {2300, 750},   {2300, 730},   {2300, 890},   {2350, 710},
    {2300, 620},   {2200, 680},   {-2200, 2200}, {-2150, 2150}, {-2100, 2100}, {2400, 1700},  {2400, 1390},
    {2400, 1100},  {2400, 940},   {2400, 920},   {2400, 1070},  {2350, 1060},  {2350, 1140},  {2350, 1060},
    {2350, 1030},  {2350, 1010},  {2300, 1000},  {2300, 990},   {2300, 980},   {2300, 970},   {2250, 960},
    {2250, 950},   {2250, 740},   {2300, 690},   {2400, 620},   {2400, 580},   {2350, 510},   {2300, 670},
    {2300, 620},   {2300, 1000},  {2300, 1080},  {2350, 1200},  {2300, 990},   {2200, 970},   {2200, 810},
    {2200, 620},   {-2200, 2200}, {2500, 1800},  {2500, 1600},  {2500, 1120},  {2450, 1000},  {2450, 780},
    {2400, 810},   {2300, 870},   {2400, 860},   {2400, 920},   {2400, 910}};

// Same order as the symbols. Chlorine's 3025 is main colour 3 with shade 25; a value below 1000,
// such as hydrogen's 122, has main colour 0.
constexpr int32_t kColours[kElementCount] = {
    122,  5122, 2123, 3124, 1001, 1026, 3005, 2005, 3064, 1063, 7064, 1001, 1001, 1064, 3026, 5004,
    3025, 2003, 4001, 1001, 1001, 1001, 4001, 3001, 7001, 4001, 4001, 3001, 2001, 1001, 1001, 1001,
    2026, 2026, 2026, 1001, 1001, 2001, 1001, 1001, 1001, 4001, 4001, 2001, 4001, 1001, 1001, 5001,
    1001, 63,   1025, 2025, 7085, 3004, 1001, 3001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001,
    1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 5001, 1,
    3001, 1001, 85,   9001, 9001, 9001, 9001, 9001, 9001, 9001, 9001, 9001, 9001, 9001, 9001, 9001};

}  // namespace

// Letters count from A = 1 in either case, the second weighted by 100: "C" gives 3, "Na" gives 14
// + 1 * 100 = 114. No letter exceeds 26, so the two never overlap. An empty string gives 0; the
// pointer must not be null.
int32_t element_code_of_symbol(const char* symbol) {
    int32_t code = 0;
    int32_t factor = 1;
    int letters = 0;
    for (const char* p = symbol; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The letter count is tested before adding, so a third letter rejects the whole symbol
        // instead of cutting it to two.
        if (c > 127 || !std::isalpha(c) || letters == 2) return 0;
        code += (std::toupper(c) - 'A' + 1) * factor;
        factor *= 100;
        ++letters;
    }
    return code;
}

ElementTable::ElementTable() {
    for (int n = 1; n <= kElementCount; ++n) {
        // The table's arrays count from 1, the constant lists from 0.
        symbol_code[n] = element_code_of_symbol(kSymbols[n - 1]);
        const int32_t vdw = kRadii[n - 1][0];
        const int32_t ion = kRadii[n - 1][1];
        // The ionic part must stay below 10000 or it would spill into the van der Waals digits.
        // The largest word, 25001800, fits easily in 32 bits.
        const int32_t magnitude = std::abs(vdw) * 10000 + ion;
        // The sign goes on after packing, so both parts survive under it: hydrogen becomes
        // -12001200, lithium 16000680.
        packed_radii[n] = vdw < 0 ? -magnitude : magnitude;
        colour_code[n] = kColours[n - 1];
    }
}

GITTRON_BLOCK(ElementTable, element_table);

float vdw_radius_of(int32_t packed) {
    // The integer division drops the ionic digits before the conversion to float, which could not
    // hold every word above 16777216 exactly. Both 12001200 and -12001200 give 1.2.
    return static_cast<float>(std::abs(packed) / 10000) / 1000.0f;
}

float ionic_radius_of(int32_t packed) {
    // The remainder is taken from the absolute value and the sign put back afterwards: -12001200
    // gives -1.2, 16000680 gives 0.68. A caller that needs a length must drop the sign.
    const float r = static_cast<float>(std::abs(packed) % 10000) / 1000.0f;
    return packed < 0 ? -r : r;
}

}  // namespace gittron
