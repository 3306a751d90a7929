/*
 * Groups a flat list of lexed CIF items into one data block of tag and value pairs and loops, and
 * looks entries up by tag. Reading does not stop at a mistake: each is noted as a fault, and the
 * walk goes on to the end of the list or the next block. Tags and values are held as indices into
 * the item list, so a block has meaning only together with the list it was read from. Lookups
 * compare normalised tags, and each loop's row layout is checked before the loop is stored.
 */
#include "structure/cif_block.hpp"

#include <cctype>

namespace gittron {

// Lowercases the tag and turns its first point into an underscore, so _cell.length_a and
// _Cell_Length_A give the same key. Later points stay.
std::string cif_tag_key(std::string_view tag) {
    std::string key;
    key.reserve(tag.size());
    bool dot_done = false;
    for (const char c : tag) {
        if (c == '.' && !dot_done) {
            key.push_back('_');
            dot_done = true;
        } else {
            key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return key;
}

CifBlockView::CifBlockView(const std::vector<CifItem>& items, const CifBlock& block) : items_(items), block_(block) {}

// Returns the index of the value item, or -1. Only the stored tag is normalised, so the key must
// already be in the form cif_tag_key gives. If a tag is repeated, its first pair is used.
int32_t CifBlockView::value_of(std::string_view key) const {
    for (const auto& [tag, value] : block_.pairs) {
        if (cif_tag_key(item(tag).text) == key) return value;
    }
    return -1;
}

// The result is a position within a row: the entry for row r, counted from 0, is loop.values[r *
// loop.tags.size() + column].
int32_t CifBlockView::column_of(const CifLoop& loop, std::string_view key) const {
    for (std::size_t c = 0; c < loop.tags.size(); ++c) {
        if (cif_tag_key(item(loop.tags[c]).text) == key) return static_cast<int32_t>(c);
    }
    return -1;
}

// The first loop in file order that has the tag is returned; without one the result is null and
// column is -1.
const CifLoop* CifBlockView::loop_of(std::string_view key, int32_t& column) const {
    for (const CifLoop& loop : block_.loops) {
        column = column_of(loop, key);
        if (column >= 0) return &loop;
    }
    column = -1;
    return nullptr;
}

namespace {

// Keeps the complete rows of a loop and finds whether they stand in step with the file's
// lines. With a value count that is no multiple of the columns, every row after the first
// starts on a line of its own and spreads its values over the lines as the first row does,
// and the incomplete last row starts a line too; then only that row is dropped. With a
// whole count, every row starts a line (however its values wrap), or every line holds
// whole rows. A value missing or extra before the end breaks that layout.
void check_rows(const std::vector<CifItem>& items, CifLoop& loop) {
    // The loop must have at least one tag, as this is a divisor below. The caller drops loops
    // without tags before this call.
    const std::size_t columns = loop.tags.size();
    const std::size_t count = loop.values.size();
    loop.given_values = static_cast<int32_t>(count);
    const auto line = [&](std::size_t k) { return items[static_cast<std::size_t>(loop.values[k])].line; };
    const auto starts_line = [&](std::size_t k) { return k == 0 || line(k) > line(k - 1); };
    const auto out_of_step = [&](std::size_t first) {
        loop.out_of_step = true;
        loop.out_of_step_row = static_cast<int32_t>(first / columns + 1);
        loop.fault_line = line(first);
    };
    // Rounds down to whole rows: 11 values in 3 columns give 9, so the last two are cut.
    const std::size_t complete = count / columns * columns;
    if (complete != count) {
        loop.fault_line = line(complete);
        // The bound includes complete itself, the start of the partial row. That row is only
        // tested for starting a line, since it has no full set of values to compare with the first
        // row.
        for (std::size_t first = columns; first <= complete; first += columns) {
            bool in_step = starts_line(first);
            for (std::size_t c = 1; c < columns && in_step && first < complete; ++c) {
                in_step = line(first + c) - line(first) == line(c) - line(0);
            }
            if (!in_step) {
                out_of_step(first);
                break;
            }
        }
        loop.values.resize(complete);
        return;
    }
    std::size_t row_within_line = 0;
    // Zero can stand for none found, because the search begins at the second row.
    for (std::size_t first = columns; first < count && row_within_line == 0; first += columns) {
        if (!starts_line(first)) row_within_line = first;
    }
    if (row_within_line == 0) return;
    for (std::size_t k = 1; k < count; ++k) {
        if (starts_line(k) && k % columns != 0) {
            out_of_step(row_within_line);
            return;
        }
    }
}

}  // namespace

std::string cif_loop_fault_text(const std::vector<CifItem>& items, const CifLoop& loop) {
    const std::string loop_of = "loop of " + items[static_cast<std::size_t>(loop.tags.front())].text.substr(0, 30) + ": ";
    if (!loop.incomplete() && loop.out_of_step) {
        return loop_of + "row " + std::to_string(loop.out_of_step_row) + " starts within a line";
    }
    // given_values is the count before check_rows cut the partial row, so the message shows what
    // the file held.
    return loop_of + std::to_string(loop.given_values) + " values for " + std::to_string(loop.tags.size()) + " columns";
}

// The start index names the block's header item. With -1 the block has no name and reading begins
// at item 0.
CifBlock read_cif_block(const std::vector<CifItem>& items, int32_t start) {
    CifBlock block;
    const auto count = static_cast<int32_t>(items.size());
    int32_t i = start;
    if (start >= 0 && start < count) block.name = items[static_cast<std::size_t>(start)].text;
    ++i;
    const auto at = [&](int32_t k) -> const CifItem& { return items[static_cast<std::size_t>(k)]; };
    const auto fault = [&](int32_t line, std::string text, int32_t loop = -1) {
        // Every fault is counted, but only the first kCifFaultsKept are stored, so fault_count can
        // exceed the size of the list.
        ++block.fault_count;
        if (block.faults.size() < kCifFaultsKept) block.faults.push_back(CifFault{line, std::move(text), loop});
    };
    // A value the lexer read past a fault in (true), noted with the loop it stands in.
    const auto lexed = [&](int32_t k, int32_t loop = -1) {
        if (at(k).fault == CifLexFault::none) return false;
        fault(at(k).line, std::string(cif_lex_fault_text(at(k).fault)), loop);
        return true;
    };
    while (i < count) {
        const CifItem& it = at(i);
        switch (it.kind) {
            case CifItemKind::data_block:
            case CifItemKind::global:
                // The next header is left unread; the block ends before it.
                return block;
            case CifItemKind::stop:
                ++i;
                break;
            case CifItemKind::save_frame: {
                // A save frame (dictionary definitions) holds nothing a structure needs.
                ++i;
                // A frame ends at a save item with empty text. One that is never closed ends at
                // the next block header, so it cannot swallow the following block.
                while (i < count && !(at(i).kind == CifItemKind::save_frame && at(i).text.empty()) &&
                       at(i).kind != CifItemKind::data_block && at(i).kind != CifItemKind::global) {
                    ++i;
                }
                if (i < count && at(i).kind == CifItemKind::save_frame) ++i;
                break;
            }
            case CifItemKind::value: {
                // Values without a tag: skipped, one fault for the run.
                const int32_t first = i;
                while (i < count && at(i).kind == CifItemKind::value) lexed(i++);
                const std::string shown = "'" + it.text.substr(0, 20) + "'";
                fault(it.line, i - first == 1 ? "value " + shown + " without a tag"
                                              : std::to_string(i - first) + " values without a tag, from " + shown);
                break;
            }
            case CifItemKind::tag: {
                if (i + 1 >= count || at(i + 1).kind != CifItemKind::value) {
                    fault(it.line, "tag " + it.text.substr(0, 40) + " without a value");
                    // Only the tag is passed over, so whatever follows it is still read in its own
                    // right.
                    ++i;
                    break;
                }
                lexed(i + 1);
                block.pairs.emplace_back(i, i + 1);
                i += 2;
                break;
            }
            case CifItemKind::loop: {
                const int32_t loop_item = i;
                CifLoop loop;
                ++i;
                while (i < count && at(i).kind == CifItemKind::tag) loop.tags.push_back(i++);
                if (loop.tags.empty()) {
                    fault(at(loop_item).line, "loop_ without tags");
                    break;
                }
                // Taken before the loop is stored, this is the position it will have in
                // block.loops, so its faults can refer to it already.
                const auto loop_index = static_cast<int32_t>(block.loops.size());
                while (i < count && at(i).kind == CifItemKind::value) {
                    // Each lexer fault in the loop is counted, but the kind and line are kept for
                    // the first one only.
                    if (lexed(i, loop_index) && loop.faults++ == 0) {
                        loop.lexed_fault = at(i).fault;
                        loop.lexed_fault_line = at(i).line;
                    }
                    loop.values.push_back(i++);
                }
                check_rows(items, loop);
                // Only an incomplete loop adds a block fault here. One with whole rows that is out
                // of step keeps that in its own fields, and cif_loop_fault_text can put it into
                // words.
                if (loop.incomplete()) {
                    ++loop.faults;
                    fault(loop.fault_line, cif_loop_fault_text(items, loop), loop_index);
                }
                block.loops.push_back(std::move(loop));
                break;
            }
        }
    }
    return block;
}

}  // namespace gittron
