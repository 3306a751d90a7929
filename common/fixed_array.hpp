// 1-based fixed-capacity arrays for the global data blocks.
// Indexing is checked in debug and sanitizer builds (GITTRON_CHECKED).
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace gittron {

// Does not return, so a checked build stops before the bad element is touched. The parameters are
// long to match %ld.
[[noreturn]] inline void index_fault(const char* what, long index, long capacity) {
    std::fprintf(stderr, "### %s index %ld outside 1..%ld\n", what, index, capacity);
    std::abort();
}

// Fixed array indexed 1..N.
template <class T, int N>
class FixedArray {
public:
    static constexpr int capacity = N;

    constexpr T& operator[](int i) {
        check(i);
        // Index 1 maps to storage slot 0 and index N to slot N - 1.
        return data_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator[](int i) const {
        check(i);
        return data_[static_cast<std::size_t>(i - 1)];
    }
    constexpr void fill(const T& v) { data_.fill(v); }
    constexpr T* begin() { return data_.data(); }
    constexpr T* end() { return data_.data() + N; }
    constexpr const T* begin() const { return data_.data(); }
    constexpr const T* end() const { return data_.data() + N; }
    // Pointers from here count from 0 and bypass check(): data()[0] is element 1.
    constexpr T* data() { return data_.data(); }
    constexpr const T* data() const { return data_.data(); }

    // Underlying storage, for aggregate initialisation with initial values.
    std::array<T, N> data_{};

private:
    // Without GITTRON_CHECKED the body is empty, so callers must keep i within 1..N themselves.
    constexpr void check([[maybe_unused]] int i) const {
#ifdef GITTRON_CHECKED
        if (i < 1 || i > N) index_fault("array", i, N);
#endif
    }
};

// Fixed two-dimensional array indexed (1..R, 1..C), stored row by row.
template <class T, int R, int C>
class FixedArray2 {
public:
    static constexpr int rows = R;
    static constexpr int cols = C;

    constexpr T& operator()(int i, int j) {
        check(i, j);
        // With C = 19, (2, 3) gives 1 * 19 + 2 = 21, the third element of the second row.
        return data_[static_cast<std::size_t>((i - 1) * C + (j - 1))];
    }
    constexpr const T& operator()(int i, int j) const {
        check(i, j);
        return data_[static_cast<std::size_t>((i - 1) * C + (j - 1))];
    }
    constexpr void fill(const T& v) { data_.fill(v); }
    constexpr T* data() { return data_.data(); }

    // Public so that the class stays an aggregate and takes brace initialisers. R is widened
    // first, so the product is not formed in int.
    std::array<T, static_cast<std::size_t>(R) * C> data_{};

private:
    constexpr void check([[maybe_unused]] int i, [[maybe_unused]] int j) const {
#ifdef GITTRON_CHECKED
        // Row and column are tested separately because (1, C + 1) would otherwise land unnoticed
        // on (2, 1).
        if (i < 1 || i > R) index_fault("row", i, R);
        if (j < 1 || j > C) index_fault("column", j, C);
#endif
    }
};

}  // namespace gittron
