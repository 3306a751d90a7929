// The space-group file gtn99.spg and its look-up: a space-group symbol of an SPGR card
// becomes the card lines of its setting card, generator cards, centring cards and
// "SG  END", which the data-set reader then reads back as ordinary cards.
//
// File layout (80-column lines, each tokenized from column 1 with one letter per word):
//   G line       'G' and from column 4 the generators of the entries that follow,
//                separated by ';', each in the x,y,z text form of the symmetry cards
//   S line       a setting card in columns 1-30, read back with column 3 blanked
//                ("SE" and the setting); it serves the entries after it up to the
//                next G line
//   entry line   the space-group number, the symbol (blanks inside do not count), and
//                behind ',' up to five selection codes that add translations to the
//                generators (hundreds digit x, tens y, units z; digit d adds d/12)
//   other words  skipped ('#' comment lines); lines with fewer than two items skipped
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"
#include "platform/runtime_units.hpp"
#include "shell/tokenizer.hpp"

namespace gittron {

inline constexpr int kSpaceGroupLineWidth = 80;
inline constexpr int kSpaceGroupSymbolWidth = 10;   // characters of a symbol
inline constexpr int kSpaceGroupCardItems = 6;      // card items compared in the item form
inline constexpr int kSpaceGroupSelectionCodes = 5;
inline constexpr int kSpaceGroupCardWidth = 30;     // a setting or generator card
inline constexpr char kGeneratorLineLetter = 'G';
inline constexpr char kSettingLineLetter = 'S';

inline constexpr std::string_view kSpaceGroupUnknownText = " *** Spacegroup Symbol not known ***";
inline constexpr std::string_view kSpaceGroupFileErrorText = " *** Spacegroup file ERROR ***";

enum class SpaceGroupResult {
    found,           // lines holds the card lines to write
    trivial_group,   // P 1 (or an entry of group 1): nothing to write, no message
    unknown_symbol,  // no symbol, a lattice letter other than P I R F A B C, or not in the file
    file_error,      // read error or a malformed entry in the space-group file
    file_missing,    // the space-group file could not be opened (message 301 is due)
};

struct SpaceGroupLookup {
    SpaceGroupResult result = SpaceGroupResult::unknown_symbol;
    // Lattice code of the symbol's lattice letter: 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C;
    // 0 when the look-up failed before the letter was known. Set also when the symbol
    // is not found in the file.
    int32_t lattice_code = 0;
    int32_t group_number = 0;  // number of the matching entry
    // The records to write to the card scratch file, in order, exactly as written:
    // an optional blank record and the setting card, the generator cards, the centring
    // cards, "SG  END", a blank record and an empty record.
    std::vector<std::string> lines;
};

// Where the look-up reads the file from. read_line gives one line without its end,
// Io::end at the end of the file and Io::error on a read error.
class SpaceGroupFile {
public:
    virtual ~SpaceGroupFile() = default;
    virtual bool open() = 0;  // false: the file is missing or cannot be opened
    virtual Io read_line(std::string& line) = 0;
    virtual void close() = 0;
};

// A space-group file named by its path, read on the space-group unit.
class SpaceGroupFileAtPath final : public SpaceGroupFile {
public:
    explicit SpaceGroupFileAtPath(std::string path) : path_(std::move(path)) {}
    bool open() override;
    Io read_line(std::string& line) override;
    void close() override;

private:
    std::string path_;
};

// The program's space-group file gtn99.spg in the system folder, opened by the file
// manager (which shows message 301 when it is missing; the program goes on).
class SpaceGroupSystemFile final : public SpaceGroupFile {
public:
    bool open() override;
    Io read_line(std::string& line) override;
    void close() override;
};

// Looks up the symbol of an SPGR card. card_line is the card's line with "SP" in
// columns 1-2 and blanks up to the end of the card word; items is the item list of that
// line read with letter limit 2, whose items first_item..item_count are the card's items
// after the card word. Neither is changed: the file's lines are tokenized in a list of
// the look-up's own. The file is opened only when the symbol has a known lattice letter
// and is not P 1, and it is closed again before the call returns.
SpaceGroupLookup look_up_space_group(const FixedText<kSpaceGroupLineWidth>& card_line, const ItemListBlock& items,
                                     int32_t first_item, SpaceGroupFile& file);

// The look-up as the SPGR card handler calls it, on the card line buffer and the item
// list (items first_item on follow the card word): reads gtn99.spg through the file
// manager, stores the lattice code in the data-set block, writes the lines to the card
// scratch file and shows the failure message (message 301 for a missing file comes from
// the file manager). Status word: 0 when card lines were written, else 1. The card line
// buffer, the item list and the scan column are left as they were.
SpaceGroupResult M4SPGR(int32_t first_item);

// The file's lines tokenized as the look-up does (mode 0 from column 1, comma
// statement flag 0) into a list of their own; exposed for tests.
struct SpaceGroupLineItems {
    int32_t count = 0;
    FixedArray<double, kMaxItems> values{};
    FixedArray<int32_t, kMaxItems> types{};
    FixedArray<int32_t, kMaxItems> kinds{};  // +1 number, -1 word
};
SpaceGroupLineItems tokenize_space_group_line(std::string_view line, int32_t letter_limit);

}  // namespace gittron
