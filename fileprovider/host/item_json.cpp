/*
 * Prints file-provider items as JSON through json::Writer: writeItem wraps the members that
 * writeItemMembers emits in one object, and itemJSON returns that object as text. Dates go through
 * isoDate as UTC with milliseconds, and capability bits become names from a fixed table.
 */
#include "fileprovider/host/item_json.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

namespace orvel::host {
namespace {

// The table's order is the order names appear in "capabilities", and a bit not listed here is
// never printed.
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 7> capabilityNames{{
    {fp::Capability::reading, "reading"},
    {fp::Capability::writing, "writing"},
    {fp::Capability::reparenting, "reparenting"},
    {fp::Capability::renaming, "renaming"},
    {fp::Capability::trashing, "trashing"},
    {fp::Capability::deleting, "deleting"},
    {fp::Capability::evicting, "evicting"},
}};

// An item with no content type counts as a file.
bool isFolder(const std::optional<fp::ContentType>& type) {
    return type && type->conforms(fp::ContentType::directory());
}

}  // namespace

void writeItem(json::Writer& writer, const fp::Item& item) {
    writer.beginObject();
    writeItemMembers(writer, item);
    writer.endObject();
}

void writeItemMembers(json::Writer& writer, const fp::Item& item) {
    const std::optional<fp::ContentType> type = item.contentType();
    const fp::ItemVersion version = item.itemVersion();
    writer.member("id", item.itemIdentifier());
    writer.member("parent", item.parentItemIdentifier());
    writer.member("name", item.filename());
    writer.member("kind", isFolder(type) ? "folder" : "file");
    if (type) writer.member("type", type->identifier());
    if (const std::optional<std::int64_t> size = item.documentSize()) writer.member("size", *size);
    writer.member("version", version.contentVersion);
    // When both versions are equal, only "version" is printed.
    if (version.metadataVersion != version.contentVersion) writer.member("metadataVersion", version.metadataVersion);
    if (const std::optional<Date> created = item.creationDate()) writer.member("created", isoDate(*created));
    if (const std::optional<Date> modified = item.contentModificationDate()) {
        writer.member("modified", isoDate(*modified));
    }
    writer.key("capabilities").beginArray();
    const std::uint32_t capabilities = item.capabilities();
    // For example, the renaming and reading bits print ["reading", "renaming"], in table order
    // whatever the bit values.
    for (const auto& [bit, name] : capabilityNames) {
        if ((capabilities & bit) != 0) writer.string(name);
    }
    writer.endArray();
}

std::string itemJSON(const fp::Item& item) {
    json::Writer writer;
    writeItem(writer, item);
    return writer.take();
}

std::string isoDate(Date date) {
    // Flooring rather than truncating keeps the fraction within 0..999 before 1970: -1 ms gives
    // seconds -1 and fraction 999, so the result is 1969-12-31T23:59:59.999Z.
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch());
    const auto seconds = std::chrono::floor<std::chrono::seconds>(milliseconds);
    const auto time = static_cast<std::time_t>(seconds.count());
    std::tm fields{};
    ::gmtime_r(&time, &fields);
    char text[48];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
    char fraction[8];
    // Eight bytes hold ".999Z" and its terminator.
    std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>((milliseconds - seconds).count()));
    return std::string(text, length) + fraction;
}

}  // namespace orvel::host
