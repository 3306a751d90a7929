// What the converters of line-based foreign structure files (SHELX-type, CSD-style,
// ICSD-style, STN) share: the whole file read into memory as 80-column lines, the result
// of a conversion, and its delivery as the work data-set file on unit 11.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime_units.hpp"
#include "structure/cif_work_file.hpp"
#include "structure/converter_text.hpp"

namespace gittron {

inline constexpr std::size_t kForeignLineWidth = 80;

struct ForeignConversion {
    bool ok = false;
    std::vector<std::string> cards;  // the data set, "STOP" last (only when ok)
    std::vector<std::string> lines;  // notes and errors to show, in order
};

// A conversion whose cards are held in one buffer (for files of many thousand records).
struct ForeignCardConversion {
    bool ok = false;
    CardBuffer cards;                // the data set (only when ok)
    std::vector<std::string> lines;  // notes and errors to show, in order
};

// The records of a file in one text: one allocation for the file, not one per record.
class RecordText {
public:
    // Room for a file of this many bytes, taken at once: a text that grows as it is read
    // copies itself and touches fresh memory at every doubling.
    void reserve(std::size_t bytes) {
        text_.reserve(bytes);
        ranges_.reserve(bytes / 64 + 16);
    }
    void add(std::string_view record) {
        const std::size_t from = text_.size();
        text_ += record;
        ranges_.emplace_back(from, text_.size());
    }
    // The records as views of a whole file (mapped, or read into the block), taken over in
    // place of the records added.
    void adopt(UnitFileMap map, std::unique_ptr<char[]> block, std::vector<std::string_view>&& records) {
        map_ = std::move(map);
        block_ = std::move(block);
        adopted_ = std::move(records);
        whole_file_ = true;
    }
    // Views of the records, valid while the text lives and no record is added; the views of
    // a whole file are handed over, not copied.
    std::vector<std::string_view> take_views();

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> ranges_;
    // A file taken over whole: its bytes (mapped or in the block) and its records.
    UnitFileMap map_;
    std::unique_ptr<char[]> block_;
    std::vector<std::string_view> adopted_;
    bool whole_file_ = false;
};

// Cleans one record of a foreign file: NULs become blanks and carriage returns go.
std::string clean_foreign_record(std::string_view record);

// The lines of a text held in memory, cleaned as the records of unit 12 are.
std::vector<std::string> foreign_text_records(std::string_view text);

// The record as the card line buffer holds it: cut or blank-padded to 80 columns.
std::string foreign_line(std::string_view record);

// Column c (1-based) of an 80-column line; blank outside it.
char column(const std::string& line, int c);

// Columns first..last (1-based, inclusive) of an 80-column line.
std::string columns(const std::string& line, int first, int last);

// The foreign file's name without its folder (for messages); "" when unit 12 is not open.
std::string foreign_file_name();

// " *** <layout>: no atoms in <file> ***": the one message of a file without atom lines.
std::string no_atoms_line(std::string_view layout, std::string_view file_name);

using ForeignConverter = std::function<ForeignConversion(const std::vector<std::string>& records)>;

// The converter step of the data-set reader: reads unit 12 whole (cleaned records),
// converts, shows the conversion's lines, and on success writes the cards as the work
// file on unit 11 (ended and rewound). Unit 12 is rewound and closed in every case; the
// status word is 1 after a read error or a failed conversion, else unchanged. `layout`
// names the file kind in the read-error message.
void run_foreign_conversion(std::string_view layout, const ForeignConverter& convert);

// The same step for a converter of records held as views, whose cards are in one buffer.
using ForeignCardConverter = ForeignCardConversion (*)(std::span<const std::string_view> records);
void run_foreign_card_conversion(std::string_view layout, ForeignCardConverter convert);

// Off: the foreign file is read record by record through its unit, never at once (the plain
// path, which tests compare the reading at once with).
void set_foreign_file_read_at_once(bool at_once);

// The words and layouts of the foreign structure files, in Markdown (part of the card
// reference, docs/cards.md).
std::string foreign_file_reference_markdown();

}  // namespace gittron
