#include "structure/symmetry_operators.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/fixed_array.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "platform/runtime_units.hpp"

namespace gittron {

namespace {

constexpr int32_t kTranslationBase = 19683;  // 3^9

Operator34 card_matrix() {
    Operator34 m{};
    for (int k = 1; k <= 12; ++k) m[static_cast<std::size_t>(k - 1)] = card_values.card(k);
    return m;
}
Operator34 result_matrix() {
    Operator34 m{};
    for (int k = 1; k <= 12; ++k) m[static_cast<std::size_t>(k - 1)] = card_values.result(k);
    return m;
}
Operator34 second_matrix() {
    Operator34 m{};
    for (int k = 1; k <= 12; ++k) m[static_cast<std::size_t>(k - 1)] = operator_matrices.second[k];
    return m;
}
void set_card(const Operator34& m) {
    for (int k = 1; k <= 12; ++k) card_values.card(k) = m[static_cast<std::size_t>(k - 1)];
}
void set_result(const Operator34& m) {
    for (int k = 1; k <= 12; ++k) card_values.result(k) = m[static_cast<std::size_t>(k - 1)];
}
void set_second(const Operator34& m) {
    for (int k = 1; k <= 12; ++k) operator_matrices.second[k] = m[static_cast<std::size_t>(k - 1)];
}

// Encodes m; on an error returns the error number (4 or 5) and leaves the part summed so
// far in partial.
int encode_checked(const Operator34& m, int32_t& code) {
    code = 0;
    int32_t power = 1;
#pragma GCC unroll 9
    for (int k = 0; k < 9; ++k) {
        const float e = m[static_cast<std::size_t>(k / 3 * 4 + k % 3)];
        int32_t r = 0;
        if (e == 0.0f || e == 1.0f || e == -1.0f) {
            r = static_cast<int32_t>(e);  // what the rounding below gives them
        } else {
            if (!std::isfinite(e) || std::fabs(e) > 2.0f) return 4;
            const float sign = e > 0.0f ? 1.0f : (e < 0.0f ? -1.0f : 0.0f);
            r = static_cast<int32_t>(e + 0.001f * sign);
            if (std::fabs(static_cast<float>(r) - e) > 0.01f || std::abs(r) > 1) return 4;
        }
        code += (r + 1) * power;
        power *= 3;
    }
    int32_t place = 1;
    for (int i = 0; i < 3; ++i) {
        const float t = m[static_cast<std::size_t>(4 * i + 3)];
        float u = 24.0f * t;
        // Bounded so that huge or non-finite translations cannot loop or overflow.
        if (!std::isfinite(u) || std::fabs(u) > 1.0e5f) return 5;
        while (u <= -0.001f) u += 24.0f;
        const auto n = static_cast<int32_t>(u + 0.1f);
        if (std::fabs(static_cast<float>(n) - u) > 0.1f) return 5;
        code += (n % 24) * place * kTranslationBase;
        place *= 24;
    }
    return 0;
}

bool list_holds(int32_t code, int32_t count) {
    for (int32_t j = 1; j <= count; ++j) {
        if (std::abs(data_set.operator_list[j]) == code) return true;
    }
    return false;
}

}  // namespace

Operator34 compose_operators(const Operator34& a, const Operator34& b) {
    Operator34 r{};
    // Unrolled (closures compose tens of thousands of pairs); the sums keep their order.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            float s = j == 3 ? a[static_cast<std::size_t>(4 * i + 3)] : 0.0f;
#pragma GCC unroll 3
            for (int k = 0; k < 3; ++k) {
                s += a[static_cast<std::size_t>(4 * i + k)] * b[static_cast<std::size_t>(4 * k + j)];
            }
            r[static_cast<std::size_t>(4 * i + j)] = s;
        }
    }
    return r;
}

int32_t encode_operator(const Operator34& m) {
    int32_t code = 0;
    const int error = encode_checked(m, code);
    return error == 0 ? code : -error;
}

Operator34 decode_operator(int32_t code) {
    Operator34 m{};
    int32_t rot = code % kTranslationBase;
    for (int k = 0; k < 9; ++k) {
        m[static_cast<std::size_t>(k / 3 * 4 + k % 3)] = static_cast<float>(rot % 3 - 1);
        rot /= 3;
    }
    int32_t tr = code / kTranslationBase;
    for (int i = 0; i < 3; ++i) {
        m[static_cast<std::size_t>(4 * i + 3)] = static_cast<float>(tr % 24) / 24.0f;
        tr /= 24;
    }
    return m;
}

namespace {

// A coded operator in whole numbers: the rotation row by row, and the translations in 24ths,
// as decode_operator gives them.
struct WholeOperator {
    int32_t r[9];
    int32_t t[3];
};

WholeOperator whole_operator(int32_t code) {
    WholeOperator w{};
    int32_t rot = code % kTranslationBase;
    for (int k = 0; k < 9; ++k) {
        w.r[k] = rot % 3 - 1;
        rot /= 3;
    }
    int32_t tr = code / kTranslationBase;
    for (int i = 0; i < 3; ++i) {
        w.t[i] = tr % 24;
        tr /= 24;
    }
    return w;
}

// The code of a o b. In single precision these products and sums of small whole numbers
// are exact, and the translations (sums of a few multiples of 1/24) lie within a
// thousandth of a 24th of their exact values, far inside encode's margins: a rotation
// entry beyond 1 is refused (-4), and a translation is its number of 24ths modulo 24.
// The rotation part of the code of a o b, or -4.
int32_t rotation_product_code(const WholeOperator& a, const WholeOperator& b) {
    int32_t code = 0;
    int32_t power = 1;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int32_t e = a.r[3 * i] * b.r[j] + a.r[3 * i + 1] * b.r[3 + j] + a.r[3 * i + 2] * b.r[6 + j];
            if (e < -1 || e > 1) return -4;
            code += (e + 1) * power;
            power *= 3;
        }
    }
    return code;
}

int32_t compose_whole(const WholeOperator& a, const WholeOperator& b) {
    int32_t code = rotation_product_code(a, b);
    if (code < 0) return code;
    int32_t place = 1;
    for (int i = 0; i < 3; ++i) {
        const int32_t n = a.t[i] + a.r[3 * i] * b.t[0] + a.r[3 * i + 1] * b.t[1] + a.r[3 * i + 2] * b.t[2];
        code += ((n % 24 + 24) % 24) * place * kTranslationBase;
        place *= 24;
    }
    return code;
}

}  // namespace

int32_t compose_operator_codes(int32_t a, int32_t b) { return compose_whole(whole_operator(a), whole_operator(b)); }

namespace {

// The list as the last complete closure left it: every product of two of its operators
// is listed (or the identity, or has no code), so a later closure of a list that still
// starts with them passes over their pairs.
struct ClosedOperatorList {
    int32_t count = 0;
    FixedArray<int32_t, kOperatorListLimit> codes{};
};

GITTRON_BLOCK(ClosedOperatorList, closed_operators);

// How many leading operators of the list are the closed list of the last closure.
int32_t closed_prefix() {
    const int32_t m = closed_operators.count;
    if (m < 1 || m > data_set.operator_count) return 0;
    for (int32_t j = 1; j <= m; ++j) {
        if (data_set.operator_list[j] != closed_operators.codes[j]) return 0;
    }
    return m;
}

// The operators of a closure with their rotations numbered: the rotation part of the
// product of two rotations (its code, or -4) is worked out once per pair of rotations, and
// the listed codes are kept in a small open table. Products as compose_whole gives them.
class ClosureOperators {
public:
    ClosureOperators() : rotation_products_(static_cast<std::size_t>(stride_ * stride_), kUnknown) {
        codes_.fill(kEmpty);
        operators_.reserve(static_cast<std::size_t>(kOperatorListLimit) + 1);
        operators_.push_back({});
    }

    // Numbers the operator of this code (the next in the list) and lists its code.
    void add(int32_t code) {
        const WholeOperator w = whole_operator(code);
        uint64_t key = 0;
        for (int k = 0; k < 9; ++k) key = key * 8 + static_cast<uint64_t>(w.r[k] + 4);
        int32_t rotation = 0;
        while (rotation < static_cast<int32_t>(rotation_keys_.size()) &&
               rotation_keys_[static_cast<std::size_t>(rotation)] != key) {
            ++rotation;
        }
        if (rotation == static_cast<int32_t>(rotation_keys_.size())) {
            if (rotation == stride_) grow();
            rotation_keys_.push_back(key);
            rotations_.push_back(w);
        }
        operators_.push_back({{w.t[0], w.t[1], w.t[2]}, rotation});
        insert(code);
    }

    bool holds(int32_t code) const {
        for (uint32_t slot = slot_of(code);; slot = (slot + 1) & (kCodeSlots - 1)) {
            const int64_t c = codes_[slot];
            if (c == code) return true;
            if (c == kEmpty) return false;
        }
    }

    // The code of operator a o operator b, as compose_whole gives it.
    int32_t compose(int32_t a, int32_t b) {
        const Numbered& na = operators_[static_cast<std::size_t>(a)];
        const Numbered& nb = operators_[static_cast<std::size_t>(b)];
        int32_t& product = rotation_products_[static_cast<std::size_t>(na.rotation * stride_ + nb.rotation)];
        if (product == kUnknown) product = rotation_code(na.rotation, nb.rotation);
        if (product < 0) return product;
        const int32_t* r = rotations_[static_cast<std::size_t>(na.rotation)].r;
        int32_t code = product;
        for (int i = 0; i < 3; ++i) {
            const int32_t n = na.t[i] + r[3 * i] * nb.t[0] + r[3 * i + 1] * nb.t[1] + r[3 * i + 2] * nb.t[2];
            code += translation_terms_[i][n + kTranslationReach];
        }
        return code;
    }

private:
    struct Numbered {
        int32_t t[3];
        int32_t rotation;
    };
    static constexpr int32_t kUnknown = INT32_MIN;
    static constexpr int64_t kEmpty = INT64_MIN;
    static constexpr uint32_t kCodeSlots = 1024;  // more than twice the list's capacity
    // A translation of a code is within 23 24ths of 0 and a rotation entry within -3..1, so
    // a product's translation sum lies within 23 + 3 * 3 * 23 of 0.
    static constexpr int32_t kTranslationReach = 23 + 9 * 23;
    using TranslationTerms = std::array<std::array<int32_t, 2 * kTranslationReach + 1>, 3>;

    // [i][n + reach]: the code's part of a translation sum n along axis i, n modulo 24 in its place.
    static const TranslationTerms& translation_terms() {
        static const TranslationTerms terms = [] {
            TranslationTerms t{};
            int32_t place = kTranslationBase;
            for (int i = 0; i < 3; ++i) {
                for (int32_t n = -kTranslationReach; n <= kTranslationReach; ++n) {
                    t[static_cast<std::size_t>(i)][static_cast<std::size_t>(n + kTranslationReach)] =
                        ((n % 24 + 24) % 24) * place;
                }
                place *= 24;
            }
            return t;
        }();
        return terms;
    }

    static uint32_t slot_of(int32_t code) { return (static_cast<uint32_t>(code) * 0x9E3779B1u) >> 22; }

    void insert(int32_t code) {
        for (uint32_t slot = slot_of(code);; slot = (slot + 1) & (kCodeSlots - 1)) {
            if (codes_[slot] == code) return;
            if (codes_[slot] == kEmpty) {
                codes_[slot] = code;
                return;
            }
        }
    }

    // The rotation part of compose_whole for two numbered rotations.
    int32_t rotation_code(int32_t ra, int32_t rb) const {
        return rotation_product_code(rotations_[static_cast<std::size_t>(ra)], rotations_[static_cast<std::size_t>(rb)]);
    }

    void grow() {
        const int32_t wider = stride_ * 2;
        std::vector<int32_t> table(static_cast<std::size_t>(wider * wider), kUnknown);
        for (int32_t i = 0; i < stride_; ++i) {
            for (int32_t j = 0; j < stride_; ++j) {
                table[static_cast<std::size_t>(i * wider + j)] = rotation_products_[static_cast<std::size_t>(i * stride_ + j)];
            }
        }
        rotation_products_.swap(table);
        stride_ = wider;
    }

    int32_t stride_ = 64;
    std::vector<int32_t> rotation_products_;  // [rotation a * stride_ + rotation b]
    std::vector<uint64_t> rotation_keys_;
    std::vector<WholeOperator> rotations_;
    std::vector<Numbered> operators_;  // [j]: operator j of the list
    std::array<int64_t, kCodeSlots> codes_;
    const TranslationTerms& translation_terms_ = translation_terms();
};

}  // namespace

// Each pair is composed once: a pair composed before gives a product already known, so
// passing over it changes nothing. Pairs of a closed prefix give known products too.
void close_operator_list() {
    const int32_t closed = closed_prefix();
    closed_operators.count = 0;
    ClosureOperators ops;
    for (int32_t j = 1; j <= data_set.operator_count; ++j) ops.add(data_set.operator_list[j]);
    std::vector<int32_t> composed(static_cast<std::size_t>(closed) + 1, closed);  // composed[a]: second operators b done with a
    composed[0] = 0;
    bool added = true;
    while (added) {
        added = false;
        for (int32_t a = 1; a <= data_set.operator_count; ++a) {
            if (composed.size() <= static_cast<std::size_t>(a)) composed.resize(static_cast<std::size_t>(a) + 1, 0);
            int32_t b = composed[static_cast<std::size_t>(a)] + 1;
            for (; b <= data_set.operator_count; ++b) {
                const int32_t code = ops.compose(a, b);
                if (code < 0 || code == kIdentityOperatorCode || ops.holds(code)) continue;
                if (data_set.operator_count >= kOperatorListLimit) {
                    data_set.error_word = 2;
                    return;
                }
                data_set.operator_list[++data_set.operator_count] = code;
                ops.add(code);
                added = true;
            }
            composed[static_cast<std::size_t>(a)] = b - 1;
        }
    }
    closed_operators.count = data_set.operator_count;
    for (int32_t j = 1; j <= data_set.operator_count; ++j) closed_operators.codes[j] = data_set.operator_list[j];
}

void close_operator_list_plain() {
    std::unordered_set<int32_t> known;
    for (int32_t j = 1; j <= data_set.operator_count; ++j) known.insert(data_set.operator_list[j]);
    bool added = true;
    while (added) {
        added = false;
        for (int32_t a = 1; a <= data_set.operator_count; ++a) {
            const Operator34 ma = decode_operator(data_set.operator_list[a]);
            for (int32_t b = 1; b <= data_set.operator_count; ++b) {
                const int32_t code =
                    encode_operator(compose_operators(ma, decode_operator(data_set.operator_list[b])));
                if (code < 0 || code == kIdentityOperatorCode || known.count(code) != 0) continue;
                if (data_set.operator_count >= kOperatorListLimit) {
                    data_set.error_word = 2;
                    return;
                }
                data_set.operator_list[++data_set.operator_count] = code;
                known.insert(code);
                added = true;
            }
        }
    }
}

void M4M4M() { set_result(compose_operators(card_matrix(), second_matrix())); }

namespace {
// M4ENC returning its error (0 when none) so callers need not read the sticky error word.
int encode_result() {
    int32_t code = 0;
    const int error = encode_checked(result_matrix(), code);
    data_set.operator_code_word = code;
    if (error != 0) data_set.error_word = error;
    return error;
}

// M4EXP returning its error (0 when none).
int cyclic_powers() {
    set_result(card_matrix());
    if (const int error = encode_result(); error != 0) return error;
    data_set.cyclic_count = 1;
    data_set.cyclic_list[1] = data_set.operator_code_word;
    set_result(card_matrix());
    for (int power = 0; power < kCyclicListLimit; ++power) {
        set_second(result_matrix());
        M4M4M();
        if (const int error = encode_result(); error != 0) return error;
        if (data_set.operator_code_word == kIdentityOperatorCode) return 0;
        if (data_set.cyclic_count < kCyclicListLimit) {
            data_set.cyclic_list[++data_set.cyclic_count] = data_set.operator_code_word;
        }
    }
    data_set.error_word = 1;
    return 1;
}
}  // namespace

void M4ENC() { encode_result(); }

void M4DEC() { set_result(decode_operator(data_set.operator_code_word)); }

void M4EXP() { cyclic_powers(); }

void M4GEN() {
    ++data_set.generator_count;
    if (cyclic_powers() != 0) return;
    const int32_t powers = data_set.cyclic_count;
    for (int32_t p = 1; p <= powers; ++p) {
        const int32_t c = data_set.cyclic_list[p];
        if (data_set.operator_count >= kOperatorListLimit) {
            data_set.error_word = 2;
            return;
        }
        bool in_group = false;     // listed by an earlier generator
        bool known_now = false;    // listed by this generator's products
        for (int32_t j = 1; j <= data_set.operator_count; ++j) {
            if (data_set.operator_list[j] == c) in_group = true;
            if (data_set.operator_list[j] == -c) known_now = true;
        }
        if (in_group) break;  // the power is in the group closed so far: the closure stops
        if (known_now) continue;
        data_set.operator_list[++data_set.operator_count] = -c;
        const int32_t n = data_set.operator_count;
        if (n == 1) continue;
        set_card(decode_operator(c));
        for (int32_t j = 1; j < n; ++j) {
            const int32_t h = data_set.operator_list[j];
            if (h < 0) continue;  // added in this pass: not multiplied now
            set_second(decode_operator(h));
            M4M4M();
            if (encode_result() != 0) return;
            const int32_t code = data_set.operator_code_word;
            if (code == kIdentityOperatorCode || list_holds(code, data_set.operator_count)) continue;
            if (data_set.operator_count >= kOperatorListLimit) {
                data_set.error_word = 2;
                return;
            }
            data_set.operator_list[++data_set.operator_count] = -code;
        }
    }
    for (int32_t j = 1; j <= data_set.operator_count; ++j) {
        data_set.operator_list[j] = std::abs(data_set.operator_list[j]);
    }
    close_operator_list();
}

void M4INV() {
    const auto& s = operator_matrices.setting;
    const float q11 = s[1], q12 = s[2], q13 = s[3];
    const float q21 = s[5], q22 = s[6], q23 = s[7];
    const float q31 = s[9], q32 = s[10], q33 = s[11];
    const float t1 = s[4], t2 = s[8], t3 = s[12];
    // Adjugate (transposed cofactors).
    const float a11 = q22 * q33 - q23 * q32, a12 = q13 * q32 - q12 * q33, a13 = q12 * q23 - q13 * q22;
    const float a21 = q23 * q31 - q21 * q33, a22 = q11 * q33 - q13 * q31, a23 = q13 * q21 - q11 * q23;
    const float a31 = q21 * q32 - q22 * q31, a32 = q12 * q31 - q11 * q32, a33 = q11 * q22 - q12 * q21;
    Operator34 m{a11, a12, a13, -(a11 * t1 + a12 * t2 + a13 * t3),
                 a21, a22, a23, -(a21 * t1 + a22 * t2 + a23 * t3),
                 a31, a32, a33, -(a31 * t1 + a32 * t2 + a33 * t3)};
    const float det = q11 * a11 + q12 * a21 + q13 * a31;
    if (std::fabs(std::fabs(det) - 1.0f) >= 0.0001f) data_set.error_word = 3;
    // Always the true inverse (also for determinant -1); a singular matrix has none and
    // keeps the adjugate.
    if (det != 0.0f && std::isfinite(det)) {
        for (float& v : m) v /= det;
    }
    set_card(m);
}

void M4TRN() {
    const Operator34 s = [] {
        Operator34 m{};
        for (int k = 1; k <= 12; ++k) m[static_cast<std::size_t>(k - 1)] = operator_matrices.setting[k];
        return m;
    }();
    set_second(s);
    M4M4M();
    set_second(result_matrix());
    M4INV();
    M4M4M();
    M4ENC();
    M4DEC();
    set_card(result_matrix());
}

void M4TRP() {
    auto& c = card_values;
    c.result(2) = c.card(2);
    c.result(3) = c.card(3);
    c.result(7) = c.card(7);
    c.card(2) = c.card(5);
    c.card(5) = c.result(2);
    c.card(3) = c.card(9);
    c.card(9) = c.result(3);
    c.card(7) = c.card(10);
    c.card(10) = c.result(7);
}

std::vector<std::string> operator_listing_lines(bool setting_flag) {
    std::vector<std::string> lines;
    if (data_set.operator_count <= 0) return lines;
    lines.emplace_back(" ");
    if (setting_flag) {
        lines.emplace_back("Non-flagged GEnerators have been modified according to SEtting:");
        lines.emplace_back(" ");
    }
    static constexpr char kAxis[3] = {'x', 'y', 'z'};
    for (int32_t i = 1; i <= data_set.operator_count; ++i) {
        data_set.operator_code_word = data_set.operator_list[i];
        M4DEC();
        const Operator34 m = result_matrix();
        set_card(m);
        const int32_t number = i + 1;
        if (number >= 5 && number % 4 == 1) lines.emplace_back(" ");
        char buffer[128];
        int used = std::snprintf(buffer, sizeof buffer, "(%3d)", static_cast<int>(number));
        for (int r = 0; r < 3; ++r) {
            char row[11] = "          ";
            for (int k = 0; k < 3; ++k) {
                const float e = m[static_cast<std::size_t>(4 * r + k)];
                if (e < -0.001f) {
                    row[3 * k] = '-';
                    row[3 * k + 1] = kAxis[k];
                } else if (e > 0.001f) {
                    row[3 * k] = '+';
                    row[3 * k + 1] = kAxis[k];
                }
            }
            const float t = m[static_cast<std::size_t>(4 * r + 3)];
            if (t > 0.001f) row[9] = '+';
            used += std::snprintf(buffer + used, sizeof buffer - static_cast<std::size_t>(used), " %s%5.3f,", row,
                                  static_cast<double>(t));
        }
        lines.emplace_back(buffer);
    }
    lines.emplace_back(" ");
    return lines;
}

void M4WRT(int32_t& setting_flag) {
    for (const std::string& line : operator_listing_lines(setting_flag != 0)) {
        write_record(control_block.card_scratch_unit, line);
    }
}

}  // namespace gittron
