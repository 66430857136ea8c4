/*
 * Names, reads and writes one container's signal counter file through the state-file helpers. The
 * file name comes from a hash of the identifier.
 */
#include "platform/fileprovider/signal_counter.h"

#include <optional>

#include "common/crypto/sha256.h"
#include "common/encoding/base64url.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::fp {

std::string signalFileName(std::string_view container) {
    SHA256::Digest digest = SHA256::hash(container);
    // The Base64URL alphabet has no "/", so every identifier gives a single plain file name.
    return Base64URL::encode(digest) + ".json";
}

std::int64_t readSignalCount(const std::filesystem::path& file) {
    const std::int64_t count = readStateFile(file, [](const json::Value& root) {
                                   return root.object().required("count").int64();
                               }).value_or(0);
    // A missing or undecodable file gives 0 through value_or. A negative stored count is also
    // reported as 0.
    return count > 0 ? count : 0;
}

void writeSignalCount(const std::filesystem::path& file, std::string_view container, std::int64_t count) {
    writeStateFile(file, [&](json::Writer& writer) {
        writer.beginObject();
        writer.member("container", container);
        writer.member("count", count);
        writer.endObject();
    });
}

}  // namespace orvel::fp
