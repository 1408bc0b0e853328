// An observer for the tests that records what the conversion job told it,
// one line per call: "source P", "target P", "error CAPTION: TEXT".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion_job.h"

namespace fixture {

struct Recorder {
    std::vector<std::string> events;

    ConversionObserver observer() {
        return {
            [this](std::string_view p) { events.push_back("source " + std::string(p)); },
            [this](std::string_view p) { events.push_back("target " + std::string(p)); },
            [this](std::string_view text, std::string_view caption) {
                events.push_back("error " + std::string(caption) + ": " + std::string(text));
            },
        };
    }

    // The "CAPTION: TEXT" of each error, in order.
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const auto& e : events) {
            if (e.starts_with("error ")) found.push_back(e.substr(6));
        }
        return found;
    }
};

}  // namespace fixture
