#pragma once

#include <string>

#include "common/json/json_writer.h"
#include "common/time/date.h"
#include "platform/fileprovider/item.h"

namespace orvel::host {

// Writes `item` as one JSON object, as the commands print it: "id",
// "parent", "name", "kind" ("folder" for anything that conforms to a
// directory, else "file"), "type" (the content type's identifier), "size"
// when known, "version" (the content version's bytes), "metadataVersion"
// only when it differs, "created" and "modified" when known, and
// "capabilities" by name.
void writeItem(json::Writer& writer, const fp::Item& item);
// The same members inside an object the caller opened, so it can add its own.
void writeItemMembers(json::Writer& writer, const fp::Item& item);

// `item` as one compact JSON object.
[[nodiscard]] std::string itemJSON(const fp::Item& item);

// The instant in UTC with milliseconds: "2024-03-05T14:07:09.250Z".
[[nodiscard]] std::string isoDate(Date date);

}  // namespace orvel::host
