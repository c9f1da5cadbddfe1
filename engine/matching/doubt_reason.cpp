/*
 * Words the cause of a photo's doubt as an English clause. The kind picks the sentence, and the
 * reason's numbers fill in shots, seconds, rates and pairs. Kinds that rest on lost photos or
 * triggers add in brackets what the flight shows of such losses. The pieces carry no capital or
 * full stop, so they join into one clause.
 */
#include "doubt_reason.hpp"

#include "match_rows.hpp"

#include <cstdlib>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

// The table ends at six; from seven on the number is written in digits, and the test keeps the
// index inside the table.
std::string count_text(std::size_t n) {
    const char* words[] = {"no", "one", "two", "three", "four", "five", "six"};
    return n < 7 ? words[n] : std::to_string(n);
}

std::string plural(std::size_t n, const std::string& one, const std::string& many) {
    return count_text(n) + " " + (n == 1 ? one : many);
}

// hidden_trades has a say only when both counts are zero: no photos and two triggers gives "the
// flight lost no photos and two triggers" whatever the flag says.
std::string losses_text(const shown_losses& losses) {
    if (losses.photos == 0 && losses.triggers == 0)
        return losses.hidden_trades
                   ? "seconds holding two marks hide such losses where the photo names carry no "
                     "running number"
                   : "the flight shows no lost photo or trigger";
    return "the flight lost " + plural(losses.photos, "photo", "photos") + " and " +
           plural(losses.triggers, "trigger", "triggers");
}

// "if one more photo had no trigger and one more trigger no photo"
std::string trade_text(std::size_t pairs_short) {
    return "if " + count_text(pairs_short) + " more " + (pairs_short == 1 ? "photo" : "photos") +
           " had no trigger and " + count_text(pairs_short) + " more " +
           (pairs_short == 1 ? "trigger" : "triggers") + " no photo";
}

// "one shot off" where the offsets lie a whole number of usual gaps apart, else the seconds.
std::string shift_text(long long offset, microseconds usual_gap) {
    const long long gap = usual_gap.count();
    if (gap > 0) {
        // Rounds to the nearest number of gaps, then accepts it within a quarter gap. With a gap
        // of 2'000'000, an offset of 4'300'000 gives two shots, 300'000 away; 3'000'000 also
        // rounds to two but misses by 1'000'000 and is told in seconds.
        const long long shots = (std::llabs(offset) + gap / 2) / gap;
        // Zero shots is refused, or a small offset would read "no shots off".
        if (shots > 0 && std::llabs(std::llabs(offset) - shots * gap) <= gap / 4)
            return plural(std::size_t(shots), "shot", "shots") + " off";
    }
    return "with the camera clock " + offset_text(microseconds(offset)).substr(1) + " " +
           (offset < 0 ? "earlier" : "later");
}

} // namespace

std::string doubt_text(const doubt_reason& reason, const shown_losses& losses) {
    using k = doubt_reason::kind;
    switch (reason.what) {
    case k::none:
        return "another pairing fits as well";
    case k::other_offset:
        return "a pairing " + shift_text(reason.offset, losses.usual_gap) + " pairs as many photos";
    case k::two_marks:
        return "two marks fit its time, one as well as the other";
    case k::without_mark:
        return "a pairing as good leaves it without a mark";
    case k::crowded_trade:
        return "its second holds two marks: the other fits if a photo and a trigger were lost "
               "nearby (" +
               losses_text(losses) + ")";
    case k::rival_offset:
        return "a pairing " + shift_text(reason.offset, losses.usual_gap) + " fits as well " +
               trade_text(reason.pairs_short) + " (" + losses_text(losses) + ")";
    case k::rival_rate:
        return std::string("a camera clock ") + (reason.rate < 0 ? "losing " : "gaining ") +
               offset_text(microseconds(std::llabs(reason.rate))).substr(1) +
               " an hour fits as well " + trade_text(reason.pairs_short) + " (" +
               losses_text(losses) + ")";
    case k::hidden_shot:
        return "its time also fits a shot whose trigger was not logged (" + losses_text(losses) +
               ")";
    case k::same_time:
        return "other photos have its time and nothing tells their order (no sub-seconds, no "
               "numbers running with time)";
    case k::after_skipped:
        return "it is next to a photo number the camera skipped, in a flight with bursts: its "
               "mark may be the skipped photo's";
    case k::too_many:
        return "too many clock offsets fit equally well to compare them";
    case k::free_mark:
        return "another free mark fits its time about as well";
    }
    // Reached only by a value no case names, so a new kind without a case gets the wording of
    // none.
    return "another pairing fits as well";
}

} // namespace tessivane::matching
