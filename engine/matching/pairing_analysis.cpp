#include "pairing_analysis.hpp"

#include <algorithm>
#include <deque>
#include <tuple>

namespace tessivane::matching {

namespace {

// Prefix maxima over mark indices, growing as photos are taken in order.
class prefix_most {
  public:
    explicit prefix_most(std::size_t size) : tree_(size + 1, 0) {}
    void raise(std::size_t at, int value) {
        for (std::size_t i = at + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] = std::max(tree_[i], value);
    }
    // The most over indices below `end`.
    int below(std::size_t end) const {
        int most = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1))
            most = std::max(most, tree_[i]);
        return most;
    }

  private:
    std::vector<int> tree_;
};

// The pair edges under one offset: for each photo the marks of its window, and for each edge the
// most pairs of a pairing in time order through it.
struct edges {
    std::vector<std::size_t> first_mark, end_mark, first_edge;
    std::vector<int> through; // longest pairing through each edge
    int most = 0;
    int through_pair(std::size_t photo, std::size_t mark) const {
        return through[first_edge[photo] + (mark - first_mark[photo])];
    }
    bool usable(std::size_t photo, std::size_t mark) const {
        return through_pair(photo, mark) == most;
    }
};

edges edges_at(const search_space& space, long long offset) {
    const std::size_t photos = space.photo_start.size(), marks = space.mark.size();
    edges e;
    e.first_mark.resize(photos);
    e.end_mark.resize(photos);
    e.first_edge.resize(photos + 1);
    // Windows open and close in photo order.
    std::size_t first = 0, end = 0;
    for (std::size_t p = 0; p < photos; ++p) {
        const long long low = space.photo_start[p] - space.tolerance - offset;
        const long long high =
            space.photo_start[p] + space.photo_width[p] + space.tolerance - offset;
        while (first < marks && space.mark[first] < low)
            ++first;
        end = std::max(end, first);
        while (end < marks && space.mark[end] <= high)
            ++end;
        e.first_mark[p] = first;
        e.end_mark[p] = end;
        e.first_edge[p + 1] = e.first_edge[p] + (end - first);
    }
    std::vector<int> before(e.first_edge[photos]), after(e.first_edge[photos]);
    prefix_most forward(marks);
    for (std::size_t p = 0; p < photos; ++p) {
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m)
            before[e.first_edge[p] + m - e.first_mark[p]] = 1 + forward.below(m);
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m)
            forward.raise(m, before[e.first_edge[p] + m - e.first_mark[p]]);
    }
    prefix_most backward(marks); // over reversed mark indices
    for (std::size_t p = photos; p-- > 0;) {
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m)
            after[e.first_edge[p] + m - e.first_mark[p]] = 1 + backward.below(marks - 1 - m);
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m)
            backward.raise(marks - 1 - m, after[e.first_edge[p] + m - e.first_mark[p]]);
    }
    e.through.resize(before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        e.through[k] = before[k] + after[k] - 1;
        e.most = std::max(e.most, e.through[k]);
    }
    return e;
}

// Photos that some pairing with the most pairs leaves without a mark: those an alternating path
// reaches from a photo one such pairing leaves out.
std::vector<bool> can_go_without(const search_space& space, long long offset, const edges& e) {
    const std::vector<long long> choice = one_best_pairing(space, offset);
    std::vector<long long> owner(space.mark.size(), -1);
    for (std::size_t p = 0; p < choice.size(); ++p)
        if (choice[p] >= 0) owner[std::size_t(choice[p])] = (long long)(p);
    std::vector<bool> reached(choice.size());
    std::deque<std::size_t> queue;
    for (std::size_t p = 0; p < choice.size(); ++p)
        if (choice[p] < 0) {
            reached[p] = true;
            queue.push_back(p);
        }
    while (!queue.empty()) {
        const std::size_t p = queue.front();
        queue.pop_front();
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m) {
            const long long q = owner[m];
            if (q < 0 || reached[std::size_t(q)]) continue;
            reached[std::size_t(q)] = true;
            queue.push_back(std::size_t(q));
        }
    }
    return reached;
}

void make_undecided(photo_fate& fate, const doubt_reason& why) {
    if (fate.what != photo_fate::kind::undecided) fate.why = why;
    fate.what = photo_fate::kind::undecided;
}

// `differs` is the reason where the fates under two offsets differ.
void merge(photo_fate& fate, const photo_fate& seen, const doubt_reason& differs) {
    if (fate.what == photo_fate::kind::unknown)
        fate = seen;
    else if (fate.what == photo_fate::kind::undecided)
        return;
    else if (seen.what == photo_fate::kind::undecided)
        make_undecided(fate, seen.why);
    else if (fate.what != seen.what ||
             (seen.what == photo_fate::kind::mark && fate.mark != seen.mark))
        make_undecided(fate, differs);
}

// Whether a photo of the same time as `photo` has `mark` as its fate: photos of one time are in
// the order their numbers give, and a rival that swaps their marks is that order undone.
bool mark_of_same_time(const search_space& space, const pairing_fates& fates, std::size_t photo,
                       std::size_t mark) {
    for (std::size_t q = photo; q-- > 0 && space.photo_start[q] == space.photo_start[photo];)
        if (fates.photos[q].what == photo_fate::kind::mark && fates.photos[q].mark == mark)
            return true;
    for (std::size_t q = photo + 1;
         q < space.photo_start.size() && space.photo_start[q] == space.photo_start[photo]; ++q)
        if (fates.photos[q].what == photo_fate::kind::mark && fates.photos[q].mark == mark)
            return true;
    return false;
}

// Whether the only photos a pairing under these edges may give `mark` besides `photo` are photos
// of the same time.
bool taken_by_same_time(const search_space& space, const edges& e, std::size_t photo,
                        std::size_t mark) {
    for (std::size_t q = 0; q < space.photo_start.size(); ++q) {
        if (q == photo || mark < e.first_mark[q] || mark >= e.end_mark[q]) continue;
        if (e.usable(q, mark) && space.photo_start[q] != space.photo_start[photo]) return false;
    }
    return true;
}

// Notes which photos the usable pairs give each mark.
void note_mark_users(const edges& e, pairing_fates& fates) {
    for (std::size_t p = 0; p < e.first_mark.size(); ++p)
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m) {
            if (!e.usable(p, m)) continue;
            if (fates.mark_user[m] < 0)
                fates.mark_user[m] = (long long)(p);
            else if (fates.mark_user[m] != (long long)(p))
                fates.mark_shared[m] = true;
        }
}

void make_room(const search_space& space, pairing_fates& fates) {
    fates.photos.resize(space.photo_start.size());
    fates.mark_user.resize(space.mark.size(), -1);
    fates.mark_shared.resize(space.mark.size());
}

} // namespace

bool pairing_fates::mark_in_doubt(std::size_t mark) const {
    if (mark_user[mark] < 0) return false;
    const photo_fate& user = photos[std::size_t(mark_user[mark])];
    return mark_shared[mark] || user.what != photo_fate::kind::mark || user.mark != mark;
}

void add_fates_at(const search_space& space, long long offset, long long found,
                  bool crowded_seconds, pairing_fates& fates) {
    using why = doubt_reason::kind;
    const std::size_t photos = space.photo_start.size();
    make_room(space, fates);
    const edges e = edges_at(space, offset);
    note_mark_users(e, fates);
    const std::vector<bool> without = can_go_without(space, offset, e);
    for (std::size_t p = 0; p < photos; ++p) {
        // A whole second holding two marks is paired only by the flight around it: giving the
        // photo the other mark costs one pair, and one photo and one trigger lost nearby (which
        // no count can tell) make that pairing the truth. Such a photo is not decided.
        const int slack = crowded_seconds && space.photo_width[p] > 0 ? 1 : 0;
        std::size_t usable = 0, nearly = 0, mark = 0;
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m) {
            if (e.usable(p, m)) {
                ++usable;
                mark = m;
            }
            if (e.through_pair(p, m) + slack >= e.most) ++nearly;
        }
        photo_fate seen;
        if (usable == 0)
            seen.what = photo_fate::kind::no_mark;
        else if (usable == 1 && nearly == 1 && !without[p])
            seen = {photo_fate::kind::mark, mark, {}};
        else
            seen = {photo_fate::kind::undecided,
                    0,
                    {usable > 1   ? why::two_marks
                     : without[p] ? why::without_mark
                                  : why::crowded_trade,
                     0, 0, 0}};
        merge(fates.photos[p], seen, {why::other_offset, offset - found, 0, 0});
    }
}

void add_rival_at(const search_space& space, long long offset, bool far, doubt_reason why,
                  std::size_t best_pairs, pairing_fates& fates) {
    make_room(space, fates);
    const edges e = edges_at(space, offset);
    why.pairs_short = best_pairs > std::size_t(e.most) ? best_pairs - std::size_t(e.most) : 0;
    note_mark_users(e, fates);
    const std::vector<bool> without = can_go_without(space, offset, e);
    std::vector<bool> mark_taken(space.mark.size());
    for (std::size_t p = 0; p < space.photo_start.size(); ++p)
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m)
            if (e.usable(p, m)) mark_taken[m] = true;
    for (std::size_t p = 0; p < space.photo_start.size(); ++p) {
        photo_fate& fate = fates.photos[p];
        if (fate.what != photo_fate::kind::mark) continue;
        bool own = false;
        for (std::size_t m = e.first_mark[p]; m < e.end_mark[p]; ++m) {
            if (!e.usable(p, m)) continue;
            if (m != fate.mark && !mark_of_same_time(space, fates, p, m)) make_undecided(fate, why);
            own = own || m == fate.mark;
        }
        // A rival that leaves the photo out may be the truth that has no mark for it: when it
        // gives the photo's mark to another photo, or is another clock altogether. Next to the
        // best clocks a rival that only lost the photo's mark off the window's edge is no threat.
        if ((!own || without[p]) &&
            (far || (mark_taken[fate.mark] && !taken_by_same_time(space, e, p, fate.mark))))
            make_undecided(fate, why);
    }
}

} // namespace tessivane::matching
