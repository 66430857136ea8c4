#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/files/atomic_file.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"

namespace orvel::fp {

// The small files the programs keep about a domain in its folder (its state,
// progress reports, the path map, signal counters) and the mount's own (its
// table, edit records, anchor, the cache's order of use): read and written
// one way.

// The file's text; none when it is missing (or its folder is). A link in its
// place is not followed, and anything but a regular file is refused. Read
// failures throw fp::Error naming the file.
[[nodiscard]] std::optional<std::string> readStateFile(const std::filesystem::path& file);

// The file decoded from its JSON root by `decode`; none when it is missing or
// cannot be decoded (its owner writes it anew). Read failures throw fp::Error.
template <typename Decode>
[[nodiscard]] auto readStateFile(const std::filesystem::path& file, Decode&& decode)
    -> std::optional<std::invoke_result_t<Decode, const json::Value&>> {
    const std::optional<std::string> text = readStateFile(file);
    if (!text) return std::nullopt;
    try {
        return json::decodeDocument(*text, decode);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// Replaces the file atomically (0600) with `text`. Failures throw fp::Error.
void writeStateFile(const std::filesystem::path& file, std::string_view text, Durability durability = Durability::disk);
// The same with what `encode` writes.
void writeStateFile(const std::filesystem::path& file, const std::function<void(json::Writer&)>& encode,
                    Durability durability = Durability::disk);

}  // namespace orvel::fp
