// Fixed-length, blank-filled text: copied and compared as if padded with blanks.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/fixed_array.hpp"

namespace gittron {

template <int N>
class FixedText {
public:
    static constexpr int capacity = N;

    constexpr FixedText() { std::fill(c_, c_ + N, ' '); }
    constexpr FixedText(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose

    // Copies s, cut at N characters, and fills the rest with blanks.
    constexpr void assign(std::string_view s) {
        const std::size_t n = std::min<std::size_t>(s.size(), N);
        std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), c_);
        std::fill(c_ + n, c_ + N, ' ');
    }
    // True when s fits without losing a non-blank character.
    static constexpr bool fits(std::string_view s) {
        std::size_t n = s.size();
        while (n > 0 && s[n - 1] == ' ') --n;
        return n <= static_cast<std::size_t>(N);
    }
    constexpr FixedText& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    constexpr void clear() { std::fill(c_, c_ + N, ' '); }

    // Length without trailing blanks.
    constexpr int length() const {
        int n = N;
        while (n > 0 && c_[n - 1] == ' ') --n;
        return n;
    }
    constexpr bool blank() const { return length() == 0; }

    // Character at 1-based position i (checked in debug builds).
    constexpr char& at(int i) {
#ifdef GITTRON_CHECKED
        if (i < 1 || i > N) index_fault("text", i, N);
#endif
        return c_[i - 1];
    }
    constexpr char at(int i) const {
#ifdef GITTRON_CHECKED
        if (i < 1 || i > N) index_fault("text", i, N);
#endif
        return c_[i - 1];
    }

    // Whole text including trailing blanks, and the trimmed text.
    constexpr std::string_view full() const { return std::string_view(c_, N); }
    constexpr std::string_view view() const { return std::string_view(c_, static_cast<std::size_t>(length())); }
    std::string str() const { return std::string(view()); }
    // Characters from..to (1-based, inclusive), clamped to the text.
    constexpr std::string_view slice(int from, int to) const {
        from = std::max(from, 1);
        to = std::min(to, N);
        if (to < from) return {};
        return std::string_view(c_ + from - 1, static_cast<std::size_t>(to - from + 1));
    }
    constexpr char* data() { return c_; }
    constexpr const char* data() const { return c_; }

    // Comparison as if both sides were filled with blanks.
    friend constexpr bool operator==(const FixedText& a, std::string_view b) { return equal_blank_filled(a.full(), b); }
    template <int M>
    friend constexpr bool operator==(const FixedText& a, const FixedText<M>& b) {
        return equal_blank_filled(a.full(), b.full());
    }

private:
    static constexpr bool equal_blank_filled(std::string_view a, std::string_view b) {
        const std::size_t n = std::max(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char ca = i < a.size() ? a[i] : ' ';
            const char cb = i < b.size() ? b[i] : ' ';
            if (ca != cb) return false;
        }
        return true;
    }
    char c_[N];
};

}  // namespace gittron
