#include "platform/fileprovider/safe_component.h"

namespace orvel::fp {
namespace {

constexpr std::size_t maxComponentBytes = 255;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string safeComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return "_" + std::string(name);
    std::string safe(name);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    if (safe.size() > maxComponentBytes) {
        std::size_t cut = maxComponentBytes;
        while (cut > 0 && isContinuationByte(safe[cut])) --cut;
        safe.resize(cut);
    }
    return safe;
}

}  // namespace orvel::fp
