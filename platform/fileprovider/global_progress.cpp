/*
 * Encodes and decodes a domain's progress.json, judges whether a report is recent, and turns
 * figures into a Progress snapshot. The JSON holds "writtenAt" as seconds since 1970, then one
 * object per kind with four counts. Decoding requires every field and rejects negative counts.
 * File access goes through readStateFile and writeStateFile.
 */
#include "platform/fileprovider/global_progress.h"

#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::fp {
namespace {

// Encoding and decoding share these keys, so the two always agree on the layout.
constexpr std::string_view uploadingKey = "uploading";
constexpr std::string_view downloadingKey = "downloading";

void write(json::Writer& writer, std::string_view key, const TransferFigures& figures) {
    writer.key(key).beginObject();
    writer.member("totalBytes", figures.totalBytes);
    writer.member("completedBytes", figures.completedBytes);
    writer.member("totalFiles", figures.totalFiles);
    writer.member("completedFiles", figures.completedFiles);
    writer.endObject();
}

// Each count is required and must be at least 0. Whether completed is at most total is not
// checked.
std::int64_t count(const json::Object& object, std::string_view key) {
    json::Value value = object.required(key);
    std::int64_t count = value.int64();
    if (count < 0) value.fail("negative");
    return count;
}

TransferFigures decodeFigures(const json::Object& report, std::string_view key) {
    json::Object figures = report.required(key).object();
    return TransferFigures{
        .totalBytes = count(figures, "totalBytes"),
        .completedBytes = count(figures, "completedBytes"),
        .totalFiles = count(figures, "totalFiles"),
        .completedFiles = count(figures, "completedFiles"),
    };
}

// writtenAt is read back as the seconds number that encodeGlobalProgress writes with
// secondsSince1970, kept as a double so fractions of a second survive.
GlobalProgressReport decode(const json::Value& root) {
    json::Object report = root.object();
    return GlobalProgressReport{
        .writtenAt = Date(std::chrono::duration<double>(report.required("writtenAt").number())),
        .uploading = decodeFigures(report, uploadingKey),
        .downloading = decodeFigures(report, downloadingKey),
    };
}

}  // namespace

// The names are the platform's own progress kinds. The empty value after the switch is reached
// only by a value outside the enum.
std::string_view rawValue(FileOperationKind kind) noexcept {
    switch (kind) {
        case FileOperationKind::uploading: return "NSProgressFileOperationKindUploading";
        case FileOperationKind::downloading: return "NSProgressFileOperationKindDownloading";
    }
    return {};
}

// Both directions use the same bound: a report written 3 s ago or 5 s ago counts, one 6 s old does
// not, and one dated 6 s ahead of now does not either.
bool isCurrent(const GlobalProgressReport& report, Date now) noexcept {
    const auto age = now - report.writtenAt;
    return age <= globalProgressFreshness && -age <= globalProgressFreshness;
}

std::string encodeGlobalProgress(const GlobalProgressReport& report) {
    json::Writer writer;
    writer.beginObject();
    writer.key("writtenAt").number(secondsSince1970(report.writtenAt));
    write(writer, uploadingKey, report.uploading);
    write(writer, downloadingKey, report.downloading);
    writer.endObject();
    return writer.take();
}

std::optional<GlobalProgressReport> readGlobalProgress(const std::filesystem::path& file) {
    return readStateFile(file, decode);
}

void writeGlobalProgress(const std::filesystem::path& file, const GlobalProgressReport& report) {
    writeStateFile(file, encodeGlobalProgress(report));
}

// Bytes are the unit counts, so totalBytes 1000 with completedBytes 250 gives a progress a quarter
// done. The file counts are set alongside.
std::shared_ptr<Progress> makeGlobalProgress(const TransferFigures& figures) {
    std::shared_ptr<Progress> progress = Progress::make(figures.totalBytes);
    progress->setCompletedUnitCount(figures.completedBytes);
    progress->setFileCounts(figures.totalFiles, figures.completedFiles);
    return progress;
}

}  // namespace orvel::fp
