#include "structure/cif_block.hpp"

#include <cctype>

namespace gittron {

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

int32_t CifBlockView::value_of(std::string_view key) const {
    for (const auto& [tag, value] : block_.pairs) {
        if (cif_tag_key(item(tag).text) == key) return value;
    }
    return -1;
}

int32_t CifBlockView::column_of(const CifLoop& loop, std::string_view key) const {
    for (std::size_t c = 0; c < loop.tags.size(); ++c) {
        if (cif_tag_key(item(loop.tags[c]).text) == key) return static_cast<int32_t>(c);
    }
    return -1;
}

const CifLoop* CifBlockView::loop_of(std::string_view key, int32_t& column) const {
    for (const CifLoop& loop : block_.loops) {
        column = column_of(loop, key);
        if (column >= 0) return &loop;
    }
    column = -1;
    return nullptr;
}

bool read_cif_block(const std::vector<CifItem>& items, int32_t start, CifBlock& block, std::string& error,
                    int32_t& error_line) {
    block = CifBlock{};
    const auto count = static_cast<int32_t>(items.size());
    int32_t i = start;
    if (start >= 0 && start < count) block.name = items[static_cast<std::size_t>(start)].text;
    ++i;
    const auto at = [&](int32_t k) -> const CifItem& { return items[static_cast<std::size_t>(k)]; };
    const auto fail = [&](std::string text, int32_t k) {
        error = std::move(text);
        error_line = k < count ? at(k).line : (count > 0 ? at(count - 1).line : 0);
        return false;
    };
    while (i < count) {
        const CifItem& it = at(i);
        switch (it.kind) {
            case CifItemKind::data_block:
            case CifItemKind::global:
                return true;
            case CifItemKind::stop:
                ++i;
                break;
            case CifItemKind::save_frame: {
                // A save frame (dictionary definitions) holds nothing a structure needs.
                ++i;
                while (i < count && !(at(i).kind == CifItemKind::save_frame && at(i).text.empty()) &&
                       at(i).kind != CifItemKind::data_block && at(i).kind != CifItemKind::global) {
                    ++i;
                }
                if (i < count && at(i).kind == CifItemKind::save_frame) ++i;
                break;
            }
            case CifItemKind::value:
                return fail("value '" + it.text.substr(0, 20) + "' without a tag", i);
            case CifItemKind::tag: {
                if (i + 1 >= count || at(i + 1).kind != CifItemKind::value) {
                    return fail("tag " + it.text.substr(0, 40) + " without a value", i);
                }
                block.pairs.emplace_back(i, i + 1);
                i += 2;
                break;
            }
            case CifItemKind::loop: {
                const int32_t loop_item = i;
                CifLoop loop;
                ++i;
                while (i < count && at(i).kind == CifItemKind::tag) loop.tags.push_back(i++);
                if (loop.tags.empty()) return fail("loop_ without tags", loop_item);
                while (i < count && at(i).kind == CifItemKind::value) loop.values.push_back(i++);
                if (loop.values.size() % loop.tags.size() != 0) {
                    return fail("loop of " + at(loop.tags.front()).text.substr(0, 30) + ": " +
                                    std::to_string(loop.values.size()) + " values for " +
                                    std::to_string(loop.tags.size()) + " columns",
                                loop_item);
                }
                block.loops.push_back(std::move(loop));
                break;
            }
        }
    }
    return true;
}

}  // namespace gittron
