#include "background_copy.hpp"

#include "atomic_file.hpp"

namespace tessivane {

namespace {
// Thrown between pieces of a copy that is no longer wanted.
struct copy_stopped {};
} // namespace

background_copy::background_copy(const std::string& source, const std::string& target) {
    worker_.start([this, source, target] {
        try {
            copy_file_atomically(source, target, [this] {
                if (stop_.load()) throw copy_stopped{};
            });
        } catch (const copy_stopped&) {
            // Only the destructor stops a copy, and nobody waits for it then.
        }
    });
}

background_copy::~background_copy() {
    stop_.store(true);
}

void background_copy::wait(const std::function<void()>& pump) {
    while (!worker_.wait_for(std::chrono::milliseconds(20)))
        if (pump) pump();
}

} // namespace tessivane
