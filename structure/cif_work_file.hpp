// The converters' own work file: every foreign-file converter (CIF, PDB) writes its
// cards into gtn99.cnv in the user folder, opened on the work data-set unit, never into
// a file the user named.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gittron {

inline constexpr std::string_view kConversionWorkFileExtension = "cnv";

// Cards one after another in one text, so that a large data set costs no allocation per card.
class CardBuffer {
public:
    // The text that the next card is appended to; end_card() ends it.
    std::string& text() { return text_; }
    // Room for about this many bytes of text and cards, taken at once.
    void reserve(std::size_t bytes, std::size_t cards) {
        text_.reserve(bytes);
        ends_.reserve(cards);
    }
    void end_card() { ends_.push_back(text_.size()); }
    void add(std::string_view card) {
        text_ += card;
        end_card();
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t n) const {
        const std::size_t from = n == 0 ? 0 : ends_[n - 1];
        return std::string_view(text_).substr(from, ends_[n] - from);
    }
    std::vector<std::string> strings() const;
    // All cards' text, and where each card ends in it.
    std::string_view all_text() const { return text_; }
    std::span<const std::size_t> ends() const { return ends_; }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

// Full name of the work file.
std::string conversion_work_file_name();

// Opens the work file on the work data-set unit (closing whatever that unit held),
// writes the cards, ends the file after them and rewinds it. False (with a message
// shown) when the file cannot be written.
bool write_conversion_work_file(const std::vector<std::string>& cards);
bool write_conversion_work_file(const CardBuffer& cards);

// Rewinds and closes the foreign file's unit.
void close_foreign_file();

}  // namespace gittron
