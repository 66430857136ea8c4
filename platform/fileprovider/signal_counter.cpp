#include "platform/fileprovider/signal_counter.h"

#include <optional>

#include "common/crypto/sha256.h"
#include "common/encoding/base64url.h"
#include "common/files/atomic_file.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::fp {

std::string signalFileName(std::string_view container) {
    SHA256::Digest digest = SHA256::hash(container);
    return Base64URL::encode(digest) + ".json";
}

std::int64_t readSignalCount(const std::filesystem::path& file) {
    std::optional<std::string> text;
    try {
        text = readPrivateFileIfPresent(file);
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::reading);
    }
    if (!text) return 0;
    try {
        std::int64_t count = json::decodeDocument(
            *text, [](const json::Value& root) { return root.object().required("count").int64(); });
        return count > 0 ? count : 0;
    } catch (const json::DecodeError&) {
        return 0;
    }
}

void writeSignalCount(const std::filesystem::path& file, std::string_view container, std::int64_t count) {
    json::Writer writer;
    writer.beginObject();
    writer.member("container", container);
    writer.member("count", count);
    writer.endObject();
    try {
        replaceFileAtomically(file, writer.text(), 0600);
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::writing);
    }
}

}  // namespace orvel::fp
