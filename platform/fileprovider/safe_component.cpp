#include "platform/fileprovider/safe_component.h"

namespace orvel::fp {
namespace {

constexpr std::size_t maxComponentBytes = 255;
// The longest UTF-8 sequence: a cut never walks back further than its lead byte.
constexpr std::size_t maxSequenceBytes = 4;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string safeComponent(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    if (safe.size() > maxComponentBytes) {
        // Back to the start of a character cut in two; bytes that are no
        // character at all are cut where the limit falls.
        std::size_t cut = maxComponentBytes;
        while (cut > maxComponentBytes - maxSequenceBytes && isContinuationByte(safe[cut])) --cut;
        if (isContinuationByte(safe[cut])) cut = maxComponentBytes;
        safe.resize(cut);
    }
    // Checked after the cut, which can leave any of them.
    if (safe.empty() || safe == "." || safe == "..") return "_" + safe;
    return safe;
}

}  // namespace orvel::fp
