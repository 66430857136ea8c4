/*
 * Converts between the JSON text of a preferences file and PreferenceValue trees. Parsing keeps
 * only a top-level object and maps each member through fromJSON; serialising walks each variant
 * with write and emits top-level keys in the map's ascending order. Nested objects keep their
 * members' written order as a vector of pairs.
 */
#include "platform/preference_values.h"

#include "common/json/json_reader.h"
#include "common/json/json_writer.h"

namespace orvel {
namespace {

// A JSON kind not matched below, such as null, leaves the default nullptr.
PreferenceValue fromJSON(const json::Value& value) {
    PreferenceValue result;
    if (value.isString()) {
        result.value = value.string();
    } else if (value.isBool()) {
        result.value = value.boolean();
    } else if (value.isInt64()) {
        result.value = value.int64();
    } else if (value.isNumber()) {
        result.value = value.number();
    } else if (value.isArray()) {
        PreferenceValue::List list;
        for (json::Value item : value.array()) list.push_back(fromJSON(item));
        result.value = std::move(list);
    } else if (value.isObject()) {
        PreferenceValue::Object object;
        // Nested objects keep duplicate keys, in their written order, unlike the top level.
        for (auto [key, member] : value.object()) object.emplace_back(std::string(key), fromJSON(member));
        result.value = std::move(object);
    }
    return result;
}

void write(json::Writer& writer, const PreferenceValue& value) {
    std::visit(
        [&writer](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            // Each variant alternative maps to one writer call; the final else can only be Object,
            // the one alternative left.
            if constexpr (std::is_same_v<Held, std::nullptr_t>) {
                writer.null();
            } else if constexpr (std::is_same_v<Held, bool>) {
                writer.boolean(held);
            } else if constexpr (std::is_same_v<Held, std::int64_t>) {
                writer.integer(held);
            } else if constexpr (std::is_same_v<Held, double>) {
                writer.number(held);
            } else if constexpr (std::is_same_v<Held, std::string>) {
                writer.string(held);
            } else if constexpr (std::is_same_v<Held, PreferenceValue::List>) {
                writer.beginArray();
                for (const auto& item : held) write(writer, item);
                writer.endArray();
            } else {
                writer.beginObject();
                for (const auto& [key, member] : held) {
                    writer.key(key);
                    write(writer, member);
                }
                writer.endObject();
            }
        },
        value.value);
}

}  // namespace

PreferenceEntries parsePreferenceEntries(std::string_view text) {
    PreferenceEntries entries;
    try {
        json::Document document = json::Document::parse(text);
        json::Value root = document.root();
        if (!root.isObject()) return entries;
        // A repeated top-level key replaces the earlier one, so the last wins.
        for (auto [key, value] : root.object()) entries.insert_or_assign(std::string(key), fromJSON(value));
    } catch (const json::DecodeError&) {
        // A decode error anywhere drops what was already taken, so a broken file reads as empty
        // rather than partial.
        entries.clear();
    }
    return entries;
}

std::string serializePreferenceEntries(const PreferenceEntries& entries) {
    json::Writer writer;
    writer.beginObject();
    for (const auto& [key, value] : entries) {
        writer.key(key);
        write(writer, value);
    }
    writer.endObject();
    return writer.take();
}

}  // namespace orvel
