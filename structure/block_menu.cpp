/*
 * Finds the data blocks in a list of CIF items and lets the user choose one when there are
 * several. The choice is handed back as the block's position in the item list, counted from 1, and
 * 0 means that none was chosen. Names are shown in pages of 20, and a number typed at a page break
 * counts as the final answer.
 */
#include "structure/block_menu.hpp"

#include "platform/record_format.hpp"
#include "shell/command_reader.hpp"
#include "shell/hooks.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

std::vector<DataBlockEntry> list_data_blocks(const std::vector<CifItem>& items) {
    std::vector<DataBlockEntry> blocks;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CifItem& item = items[i];
        if (item.kind != CifItemKind::data_block || cif_equal_ignoring_case(item.text, "global")) continue;
        DataBlockEntry entry;
        entry.position = static_cast<int32_t>(i + 1);
        entry.name = item.text.substr(0, 20);
        if (static_cast<int32_t>(blocks.size()) < kMaxDataBlocks) {
            blocks.push_back(std::move(entry));
        } else {
            // Once the list is full, each further block replaces the last entry, so that entry
            // ends up as the last block of the items.
            blocks.back() = std::move(entry);
        }
    }
    return blocks;
}

void MLDATS(int kind, const std::vector<CifItem>& items, int32_t& skip) {
    skip = 0;
    if (kind != kBlockMenuKindCif) return;
    const std::vector<DataBlockEntry> blocks = list_data_blocks(items);
    if (blocks.empty()) return;
    if (blocks.size() == 1) {
        skip = blocks.front().position;
        return;
    }
    show_line(" Xtal file contains more than one data sets !!");
    WROUT(-1);
    const auto count = static_cast<int32_t>(blocks.size());
    bool answered = false;
    for (int32_t k = 1; k <= count; ++k) {
        RecordWriter w;
        w.x(1).i(4, k).lit("  ").a(blocks[static_cast<std::size_t>(k - 1)].name);
        show_line(w.str());
        if (k % 20 == 0 && k < count) {
            WRITS(kMessageAskContinueKeepingAnswer);
            if (answer_word() == 1) {
                hooks.PCERS(0);
                return;  // "n": the first block
            }
            if (answer_word() < 0) {
                answered = true;  // a number typed at the question
                break;
            }
        }
    }
    // A number typed at a page break is still in the card line, so it is not asked for again.
    if (!answered) {
        WROUT(-1);
        WRITS(kMessageEnterDataSetNumber);
        WRITS(kMessageReadShortAnswer);
    }
    hooks.PCERS(0);
    // The digits among columns 1-4 of the answer, read from column 4 back.
    int32_t number = 0;
    // The power grows only when a digit is found, so blanks are passed over: "12" followed by two
    // blanks gives 2 + 10 = 12.
    int32_t power = 1;
    for (int col = 4; col >= 1; --col) {
        const char c = command_reader.card_line.at(col);
        if (c >= '0' && c <= '9') {
            number += (c - '0') * power;
            power *= 10;
        }
    }
    if (number == 0) return;
    // With 3 blocks listed, an answer of 12 selects the third.
    if (number > count) number = count;
    skip = blocks[static_cast<std::size_t>(number - 1)].position;
}

}  // namespace gittron
