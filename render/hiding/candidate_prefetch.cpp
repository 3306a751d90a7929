#include "render/hiding/candidate_prefetch.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/stick/passing_sticks.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_bond_grid.hpp"
#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_entries.hpp"

namespace gittron {

namespace {

constexpr int kKinds = 4;
constexpr int32_t kWindow = 1024;  // atoms gathered ahead of the drawer at most

struct GatheredList {
    bool ready = false;
    float query[4] = {0, 0, 0, 0};
    std::vector<int32_t> list;
    // A stick list filtered for the ball: made for this ball and pass key and element code.
    bool filtered = false;
    float key[7] = {0, 0, 0, 0, 0, 0, 0};
    int32_t element = 0;
};

// The lists of one atom. The tag says who has the slot: a > 0 the lists of atom a are
// complete, -a a worker is writing those of atom a, 0 nobody.
struct PrefetchSlot {
    std::atomic<int32_t> tag{0};
    GatheredList lists[kKinds];
    AtomSticksAhead sticks;
};

// What the workers read besides the grids and the projected model, copied when they start.
struct Inputs {
    float margin = 0.0f;
    bool perspective = false;
    float viewing_distance = 0.0f;
    bool light_stage = false;
    bool view_balls = false, light_balls = false, view_bonds = false, light_bonds = false;
    // Sticks that surely miss a ball are left out of its stick list (not with the depth
    // cue on line widths: that radius needs the depth-cue words).
    bool filter_sticks = false;
    float eps = 0.0f;
    float shadow_depth_limit = 0.0f;
    int32_t units = 0;
    // What the sticks of each atom collect ahead reads.
    bool sticks = false;
    SticksAheadSource stick_source;
};

// Workers gather the lists of the atoms after the one being drawn, at most kWindow ahead;
// the drawer takes a list only when it is complete and computes it itself otherwise, so it
// never waits for a worker.
struct Gathering {
    bool pass_open = false;  // a ball pass is being drawn
    bool started = false;    // the workers of this stretch of the pass were started
    int32_t last = 0;
    Inputs inputs;
    std::unique_ptr<PrefetchSlot[]> slots;
    std::atomic<int32_t> next{0};     // next atom a worker takes
    std::atomic<int32_t> current{0};  // atom being drawn
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;

    Gathering() = default;
    Gathering(const Gathering&) = delete;
    Gathering& operator=(const Gathering&) = delete;
    ~Gathering() { stop_workers(); }

    void stop_workers() {
        stop.store(true);
        for (std::thread& w : workers) w.join();
        workers.clear();
        stop.store(false);
        started = false;
        if (slots)
            for (int32_t k = 0; k < kWindow; ++k) slots[k].tag.store(0, std::memory_order_relaxed);
    }
};
GITTRON_BLOCK(Gathering, gathering);

// The stick pass of ball i (radius r) in a picture pass, as its stick entries make it.
BallStickPass picture_pass(const Inputs& in, int32_t i, bool light, float r) {
    BallStickPass p;
    p.mode = 0;
    p.atom = i;
    p.element = projected_model.element_code[i];
    p.light = light;
    p.perspective = in.perspective;
    p.viewing_distance = in.viewing_distance;
    p.eps = in.eps;
    p.margin = in.margin;
    p.box = in.margin + r;
    p.units = in.units;
    return p;
}

// Leaves out of the stick list of ball i the bonds that the stick entries would pass over
// without entering anything: bonds not taken, and passing sticks that miss the ball. The
// last taken bond stays, so the stick words it leaves behind are those of the whole list.
void filter_sticks(const Inputs& in, int32_t i, bool light, const BallCentre& ball, GatheredList& l) {
    const ProjectedModel& m = projected_model;
    const BallStickPass p = picture_pass(in, i, light, ball.r);
    std::vector<int32_t>& list = l.list;
    size_t kept = 0;
    int32_t last_taken = 0;    // last taken bond, when it was left out
    size_t last_place = 0;
    for (const int32_t b : list) {
        if (m.bond_code[b] == 0) continue;
        VisitedStick v;
        if (!take_bond(p, b, v)) continue;
        stick_radius_ahead(p, v);
        if (passing_stick_misses(ball, p, v, in.shadow_depth_limit)) {
            last_taken = b;
            last_place = kept;
            continue;
        }
        last_taken = 0;
        list[kept++] = b;
    }
    list.resize(kept);
    if (last_taken != 0) list.insert(list.begin() + static_cast<std::ptrdiff_t>(last_place), last_taken);
    l.filtered = true;
    l.key[0] = ball.x, l.key[1] = ball.y, l.key[2] = ball.z, l.key[3] = ball.r;
    l.key[4] = p.box, l.key[5] = p.margin, l.key[6] = p.eps;
    l.element = p.element;
}

// The queries of the ball drawer for atom i, computed as it computes them: the ball's
// centre and reach in the view frame and, for the shadows, in the light frame; the stick
// collector's box around the ball in both frames.
void gather_atom(const Inputs& in, int32_t i, PrefetchSlot& slot, StickGeometry& geometry, GridScratch& scratch) {
    const ProjectedModel& m = projected_model;
    GatheredList* lists = slot.lists;
    for (int k = 0; k < kKinds; ++k) lists[k].ready = false;
    slot.sticks.ready = false;
    if (m.colour_code[i] < 0) return;
    const float r = m.radius[i];
    float light_r = r;
    if (in.perspective) light_r *= 1.0f - saved_depth(i) / in.viewing_distance;
    const float x = m.x[i], y = m.y[i];
    const float lx = picture_scratch.light_x[i], ly = picture_scratch.light_y[i];
    auto ball = [&](GatheredList& l, const OccluderCandidateGrid& g, float px, float py, float radius,
                    const float* pz) {
        // As the ball drawer asks: the light-frame query (the shadow balls) has no margin.
        const float reach = radius + g.largest_radius() + (pz != nullptr ? 0.0f : in.margin);
        l.query[0] = px, l.query[1] = py, l.query[2] = reach, l.query[3] = pz != nullptr ? *pz : 0.0f;
        if (pz != nullptr) g.candidates_in_front(px, py, reach, *pz, in.shadow_depth_limit, l.list, scratch);
        else g.candidates_near(px, py, reach, l.list, scratch);
        l.ready = true;
    };
    auto sticks = [&](GatheredList& l, float px, float py, float pz, float radius, bool light) {
        const float box = in.margin + radius;
        l.query[0] = px - box, l.query[1] = px + box, l.query[2] = py - box, l.query[3] = py + box;
        l.filtered = false;
        l.ready = built_grid_candidates(l.query, i, light, l.list, scratch);
        if (l.ready && in.filter_sticks) filter_sticks(in, i, light, BallCentre{px, py, pz, radius}, l);
    };
    if (in.view_balls) ball(lists[0], view_grid(), x, y, r, nullptr);
    if (in.view_bonds) sticks(lists[2], x, y, m.z[i], r, false);
    if (in.light_stage) {
        if (in.light_balls) ball(lists[1], light_grid(), lx, ly, light_r, &picture_scratch.light_z[i]);
        if (in.light_bonds) sticks(lists[3], lx, ly, picture_scratch.light_z[i], light_r, true);
    }
    if (in.sticks) collect_sticks_ahead(picture_pass(in, i, false, r), in.stick_source, slot.sticks, geometry, scratch);
}

void work(Gathering* g) {
    GridScratch scratch;
    StickGeometry geometry;
    for (;;) {
        if (g->stop.load(std::memory_order_acquire)) return;
        const int32_t a = g->next.fetch_add(1, std::memory_order_relaxed);
        if (a > g->last) return;
        // Stay within the window ahead of the drawer: its slot is then free.
        while (a >= g->current.load(std::memory_order_acquire) + kWindow) {
            if (g->stop.load(std::memory_order_acquire)) return;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (a <= g->current.load(std::memory_order_acquire)) continue;  // the drawer is there already
        PrefetchSlot& s = g->slots[a % kWindow];
        int32_t tag = s.tag.load(std::memory_order_acquire);
        if (tag < 0 || !s.tag.compare_exchange_strong(tag, -a, std::memory_order_seq_cst)) continue;
        // The drawer reached the atom meanwhile and did not see the claim: it draws (and may
        // mark) the atom itself, so the slot is given up.
        if (a <= g->current.load(std::memory_order_seq_cst)) {
            s.tag.store(0, std::memory_order_release);
            continue;
        }
        gather_atom(g->inputs, a, s, geometry, scratch);
        s.tag.store(a, std::memory_order_release);
    }
}

// What the workers read, taken on the drawing thread; the ball grids of the sticks are
// built here when the pass draws sticks.
void take_inputs(Inputs& in) {
    const ParameterBlock& pb = picture_words();
    in.margin = pb.hiding_margin;
    in.perspective = perspective_applied(pb);
    in.viewing_distance = pb.viewing_distance;
    in.light_stage = pb.shading_switch != 0 && pb.shading_code_flag == 0;
    in.view_balls = view_grid().valid();
    in.light_balls = light_grid().valid();
    in.view_bonds = bond_grid_built(false);
    in.light_bonds = bond_grid_built(true);
    in.filter_sticks = pb.line_width_cue_mode == 0;
    in.eps = pb.picture_line_width / 100.0f;
    in.shadow_depth_limit = pb.shadow_depth_limit;
    in.units = std::abs(pb.model_code) % 10;
    in.sticks = in.filter_sticks && in.view_bonds;
    SticksAheadSource& src = in.stick_source;
    src.grids[0] = src.grids[1] = nullptr;
    src.elements.clear();
    if (in.sticks) {
        src.grids[0] = stick_atom_grid(false);
        if (pb.shading_code_flag == 0 && pb.shading_switch != 0) src.grids[1] = stick_atom_grid(true);
        const ProjectedModel& m = projected_model;
        src.elements.assign(m.element_code.data(), m.element_code.data() + std::max(m.atom_count, 0));
    }
}

void start_workers(Gathering& g, int32_t atom) {
    const int32_t threads = worker_thread_count();
    g.started = true;
    if (threads <= 1 || renderer.use_plain_scan != 0) return;
    take_inputs(g.inputs);
    if (!g.slots) g.slots = std::make_unique<PrefetchSlot[]>(kWindow);
    g.last = projected_model.atom_count;
    g.current.store(atom, std::memory_order_release);
    g.next.store(atom + 1, std::memory_order_relaxed);
    for (int32_t t = 1; t < threads; ++t) {
        try {
            g.workers.emplace_back(work, &g);
        } catch (const std::system_error&) {
            break;  // fewer workers, or none: the drawer gathers what they do not
        }
    }
}

}  // namespace

BallPassGathering::BallPassGathering(bool open) : open_(open) {
    if (!open_) return;
    forget_gathered_candidates();
    gathering.pass_open = true;
}

BallPassGathering::~BallPassGathering() {
    if (!open_) return;
    forget_gathered_candidates();
    gathering.pass_open = false;
}

void gather_candidates_ahead(int32_t atom) {
    Gathering& g = gathering;
    if (!g.pass_open || atom < 1 || atom > projected_model.atom_count) return;
    if (!g.started) {
        start_workers(g, atom);
        return;
    }
    if (g.workers.empty()) return;  // one thread: nobody reads where the drawer is
    if (atom > g.current.load(std::memory_order_relaxed)) g.current.store(atom, std::memory_order_seq_cst);
}

namespace {

// The slot of the atom being drawn once no worker writes it (a worker on it is waited for:
// it is about to finish what the drawer would otherwise do again); null when none has it.
[[gnu::noinline]] PrefetchSlot* slot_of_drawn_atom_ahead(int32_t atom) {
    Gathering& g = gathering;
    if (atom != g.current.load(std::memory_order_relaxed)) return nullptr;
    PrefetchSlot& s = g.slots[atom % kWindow];
    int32_t tag = s.tag.load(std::memory_order_seq_cst);
    while (tag == -atom) {
        std::this_thread::yield();
        tag = s.tag.load(std::memory_order_acquire);
    }
    return tag == atom ? &s : nullptr;
}

// Without workers (one thread) nothing is gathered ahead: that answer is inline.
inline PrefetchSlot* slot_of_drawn_atom(int32_t atom) {
    return gathering.workers.empty() ? nullptr : slot_of_drawn_atom_ahead(atom);
}

}  // namespace

bool take_gathered(CandidateKind kind, int32_t atom, const float (&query)[4], std::vector<int32_t>& out) {
    PrefetchSlot* s = slot_of_drawn_atom(atom);
    if (s == nullptr) return false;
    GatheredList& l = s->lists[static_cast<int>(kind)];
    if (!l.ready || l.filtered || std::memcmp(l.query, query, sizeof l.query) != 0) return false;
    l.ready = false;
    out.swap(l.list);
    return true;
}

bool take_filtered_sticks(const BallStickPass& p, const BallCentre& ball, std::vector<int32_t>& out) {
    PrefetchSlot* s = slot_of_drawn_atom(p.atom);
    if (s == nullptr) return false;
    GatheredList& l = s->lists[static_cast<int>(p.light ? CandidateKind::light_bonds : CandidateKind::view_bonds)];
    const float key[7] = {ball.x, ball.y, ball.z, ball.r, p.box, p.margin, p.eps};
    if (!l.ready || !l.filtered || std::memcmp(l.key, key, sizeof l.key) != 0) return false;
    // A ball found hidden takes only its own sticks, which the filter keeps.
    if (p.element != l.element && p.element >= 0) return false;
    l.ready = false;
    out.swap(l.list);
    return true;
}

const AtomSticksAhead* sticks_collected_ahead(int32_t atom) {
    PrefetchSlot* s = slot_of_drawn_atom(atom);
    return s != nullptr && s->sticks.ready ? &s->sticks : nullptr;
}

namespace {

// The sticks of an atom collected on the drawing thread as a worker collects them.
struct CollectedHere {
    AtomSticksAhead sticks;
    StickGeometry geometry;
    GridScratch scratch;
};
GITTRON_BLOCK(CollectedHere, collected_here);

}  // namespace

const AtomSticksAhead* collect_sticks_now(int32_t atom) {
    const ProjectedModel& m = projected_model;
    if (renderer.use_plain_scan != 0 || atom < 1 || atom > m.atom_count || m.colour_code[atom] < 0) return nullptr;
    Inputs in;
    take_inputs(in);
    if (!in.sticks) return nullptr;
    CollectedHere& h = collected_here;
    collect_sticks_ahead(picture_pass(in, atom, false, m.radius[atom]), in.stick_source, h.sticks, h.geometry,
                         h.scratch);
    return &h.sticks;
}

void forget_gathered_candidates() { gathering.stop_workers(); }

}  // namespace gittron
