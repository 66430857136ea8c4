#include "core/index/item_index.h"

#include "common/files/atomic_file.h"
#include "common/files/padded_file.h"
#include "common/files/private_folder.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"

// The index file: {"cursor": {"personal": n, "shared": n}, "format": 1,
// "items": {id: item, ...}}. The extension writes it; the application reads it
// at any time without a lock, which the atomic replacement makes safe.
namespace orvel {

std::string ItemIndex::encoded() const {
    json::Writer writer;
    // Measured on realistic items: about 300 bytes each.
    writer.reserve(64 + items.size() * 320);
    writer.beginObject();
    writer.key("cursor");
    cursor.encode(writer);
    writer.member("format", format);
    writer.key("items").beginObject();
    for (const auto& entry : items) {
        writer.key(entry.id());
        entry.item().encode(writer);
    }
    writer.endObject();
    writer.endObject();
    return writer.take();
}

ItemIndex ItemIndex::decode(const json::Value& value) {
    const json::Object object = value.object();
    ItemIndex index;
    index.format = object.required("format").int64();
    index.cursor = SyncAnchor::decode(object.required("cursor"));
    const json::Object items = object.required("items").object();
    ItemTable::Entries entries;
    entries.reserve(items.size());
    // Taken as written: the key, not the item's own id, is where it lives.
    for (const auto& member : items) {
        entries.emplace_back(member.first, [&] { return DriveItem::decode(member.second); });
    }
    index.items = ItemTable(std::move(entries));
    return index;
}

ItemIndex ItemIndex::load(const std::filesystem::path& file) noexcept {
    try {
        auto text = readPaddedFile(file);
        if (!text) return ItemIndex();
        ItemIndex index = decode(json::Document::parsePadded(*text).root());
        // Another layout's contents are dropped; the next catch-up starts from zero.
        if (index.format != formatVersion) return ItemIndex();
        return index;
    } catch (...) {
        // A damaged or foreign file behaves like no file (memory exhaustion included).
        return ItemIndex();
    }
}

void ItemIndex::save(const std::filesystem::path& file) const {
    createPrivateFolders(file.parent_path());
    replaceFileAtomically(file, encoded(), 0600);
}

}  // namespace orvel
