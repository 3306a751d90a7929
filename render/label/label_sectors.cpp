/*
 * Finds the middle of the widest unblocked arc around a ball. DELBER strips the atom tags into the
 * shared working list, then sweeps one turn from the smallest angle, measuring the gap to each
 * next entry. DELBHR carries the sweep out of blocked intervals and reads that working list, so
 * DELBER must fill it first.
 */
#include "render/label/label_sectors.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(LabelSectors, label_sectors);

namespace {

int32_t entry_count() { return std::clamp(label_sectors.count, 0, kAngleListCapacity); }

// End of the interval starting at entry i (1-based), unwrapped so that it lies after the
// start: an interval through 0 ends one turn later.
int32_t interval_end(int i) {
    const LabelSectors& l = label_sectors;
    const int32_t s = std::abs(l.stripped[i]);
    const int32_t t = std::abs(l.stripped[i + 1]);
    // Start 6000 and end 200 give 6483.
    return t <= s ? t + kFullTurnMilliradians : t;
}

bool is_start(int i) { return i < entry_count() && label_sectors.stripped[i] < 0; }

}  // namespace

bool DELBHR(int32_t& cur) {
    const LabelSectors& l = label_sectors;
    const int n = entry_count();
    // Test within one turn; a move keeps cur unwrapped (never behind where it was).
    const int32_t turns = cur / kFullTurnMilliradians;
    const int32_t c = cur - turns * kFullTurnMilliradians;
    for (int i = 1; i < n; ++i) {
        if (l.stripped[i] >= 0) continue;
        const int32_t s = -l.stripped[i], t = std::abs(l.stripped[i + 1]);
        const bool inside = s < t ? (s < c && c < t) : (c > s || c < t);
        if (!inside) continue;
        int32_t moved = turns * kFullTurnMilliradians + t;
        // An interval through 0 ends at a smaller angle: from 6100 inside 6000..200, cur moves to
        // 6483, not back to 200.
        if (moved <= cur) moved += kFullTurnMilliradians;
        cur = moved;
        return true;
    }
    return false;
}

void DELBER() {
    LabelSectors& l = label_sectors;
    l.label_angle = 1.5707964f;
    l.no_free_sector = 0;
    const int n = entry_count();
    if (n == 0) return;
    bool intervals = false;
    int first = 1;
    for (int i = 1; i <= n; ++i) {
        int32_t v = std::abs(l.entries[i]) % 10000;
        if (l.entries[i] < 0) {
            intervals = true;
            // Zero cannot carry the minus sign that marks a start, so a start at 0 becomes -1.
            v = v == 0 ? -1 : -v;
        }
        l.stripped[i] = v;
        if (std::abs(v) < std::abs(l.stripped[first])) first = i;
    }
    const int32_t a0 = std::abs(l.stripped[first]);
    const int32_t end_mark = a0 + kFullTurnMilliradians;
    int32_t cur = a0;
    auto extend = [&] {
        // Leaving one interval can land inside an overlapping one, so this repeats until none
        // contains cur.
        while (cur < end_mark) {
            const int32_t before = cur;
            if (!DELBHR(cur) || cur < before) break;
        }
    };
    if (intervals) {
        // DELBHR's strict test misses a position exactly on a start, so an interval beginning here
        // is entered explicitly.
        if (is_start(first)) cur = interval_end(first);
        extend();
    }
    int32_t best_gap = 0, position = 0;
    while (cur < end_mark) {
        int32_t next = end_mark;
        int found = 0;
        for (int i = 1; i <= n; ++i) {
            const int32_t v = std::abs(l.stripped[i]);
            if (v > cur && v < next) {
                next = v;
                found = i;
            }
        }
        const int32_t gap = next - cur;
        if (gap > best_gap) {
            best_gap = gap;
            position = cur + gap / 2;
        }
        cur = next;
        if (found == 0) break;
        if (intervals) {
            if (is_start(found)) cur = interval_end(found);
            extend();
        }
    }
    if (best_gap == 0) {
        l.no_free_sector = 1;
        return;
    }
    // With single directions at 1000 and 3000, the wider gap runs from 3000 to 7283, so the angle
    // is 5.141.
    l.label_angle = static_cast<float>(position) / 1000.0f;
}

}  // namespace gittron
