/*
 * Copies the runs between LFs whole and puts the native line end in place of each LF. A CR is
 * copied like any other byte, so CR LF input would come out as CR CR LF on Windows.
 */
#include "line_ends.hpp"

#include <cstring>

namespace tessivane {

void append_native_line_ends(std::string& out, std::string_view lf_text) {
    if constexpr (lf_is_native) {
        out += lf_text;
    } else {
        std::size_t pos = 0;
        while (pos < lf_text.size()) {
            const void* lf = std::memchr(lf_text.data() + pos, '\n', lf_text.size() - pos);
            const std::size_t end =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - lf_text.data())
                   : lf_text.size();
            out.append(lf_text, pos, end - pos);
            if (!lf) break;
            out += native_line_end;
            pos = end + 1;
        }
    }
}

std::string native_line_ends(std::string_view lf_text) {
    std::string out;
    // Room for one added byte in 32: 3200 bytes reserve 3300, enough if lines average at least 32
    // bytes; shorter ones only make the string grow.
    out.reserve(lf_text.size() + lf_text.size() / 32);
    append_native_line_ends(out, lf_text);
    return out;
}

} // namespace tessivane
