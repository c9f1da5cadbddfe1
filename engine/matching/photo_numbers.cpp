/*
 * Pairs photos with marks by the photo number both carry, then tests those pairs against the clock
 * before they may be used. The pairs vote for a common time difference, an offset is fitted to
 * those near the winner, and pairs too far from that offset are dropped. The pairs are handed out
 * only if enough of them remain; the counts are filled in either way.
 */
#include "photo_numbers.hpp"

#include "clock_offset.hpp"

#include <algorithm>
#include <map>

namespace tessivane::matching {

namespace {

// The share of numbered pairs that must agree in time for the numbers to be trusted.
constexpr std::size_t agreeing_percent = 80;

// The photo each number names, if it names exactly one.
std::map<long long, std::size_t>
photos_by_number(const std::vector<std::optional<long long>>& photo_numbers) {
    std::map<long long, std::size_t> by_number;
    std::map<long long, std::size_t> uses;
    for (std::size_t p = 0; p < photo_numbers.size(); ++p)
        if (photo_numbers[p]) {
            by_number[*photo_numbers[p]] = p;
            ++uses[*photo_numbers[p]];
        }
    // A number on two photos names neither, so both are left out rather than the last one winning.
    for (const auto& [number, count] : uses)
        if (count > 1) by_number.erase(number);
    return by_number;
}

} // namespace

number_pairing pair_by_number(const std::vector<dated_photo>& photos,
                              const std::vector<std::optional<long long>>& photo_numbers,
                              const mark_times& marks,
                              const std::vector<std::optional<long long>>& mark_photo_numbers,
                              microseconds tolerance) {
    number_pairing result;
    const std::map<long long, std::size_t> by_number = photos_by_number(photo_numbers);
    std::vector<std::pair<std::size_t, std::size_t>> numbered;
    for (std::size_t m = 0; m < marks.size(); ++m) {
        if (!mark_photo_numbers[m]) continue;
        const auto found = by_number.find(*mark_photo_numbers[m]);
        if (found != by_number.end()) numbered.emplace_back(found->second, m);
    }
    result.numbered = numbered.size();
    // A single pair has no other to agree with, so no offset is sought.
    if (numbered.size() < 2) return result;

    // The offset most pairs agree on: the widest gathering of their photo-minus-mark differences.
    std::vector<microseconds> differences;
    for (const auto& [photo, mark] : numbered)
        differences.push_back(photo_middle(photos[photo]) - marks[mark]);
    std::sort(differences.begin(), differences.end());
    const microseconds width = vote_width(photos, tolerance);
    std::size_t most = 0;
    microseconds centre{};
    // The differences are sorted, so `right` never has to step back. With width 4 and differences
    // 1, 2, 3, 9 the first window holds three and the centre is 2; on a tie the earliest window
    // stays.
    for (std::size_t left = 0, right = 0; left < differences.size(); ++left) {
        while (right < differences.size() && differences[right] <= differences[left] + width)
            ++right;
        if (right - left > most) {
            most = right - left;
            centre = (differences[left] + differences[right - 1]) / 2;
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> agreeing;
    // Goes back to the pairs because the sorted differences no longer tell which pair each came
    // from.
    for (const auto& [photo, mark] : numbered) {
        const microseconds d = photo_middle(photos[photo]) - marks[mark];
        if (abs(d - centre) <= width / 2) agreeing.emplace_back(photo, mark);
    }
    result.offset = fitted_offset(photos, marks, agreeing, centre, tolerance);
    // The vote was only rough; here each pair must hold against the fitted offset itself.
    std::erase_if(agreeing, [&](const auto& pair) {
        return abs(photo_residual(photos[pair.first], marks[pair.second], result.offset)) >
               tolerance;
    });
    result.agreeing = agreeing.size();
    // Measured against all numbered pairs, including those dropped above: 4 of 5 gives 400 against
    // 400 and fits, 3 of 5 does not.
    result.fits =
        agreeing.size() >= 2 && agreeing.size() * 100 >= numbered.size() * agreeing_percent;
    if (result.fits) result.pairs = std::move(agreeing);
    return result;
}

} // namespace tessivane::matching
