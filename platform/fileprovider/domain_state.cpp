/*
 * Converts a DomainState to and from the JSON text of a domain's state file, and reads or writes
 * that file through readStateFile and writeStateFile. encodeDomainState always writes every field
 * except disconnectReason and mountPoint, which it writes only when set. The anonymous decode is
 * more lenient: only "registered" is required, and absent fields take DomainState's defaults.
 * Checks that reject a value do so by calling fail on the JSON value concerned.
 */
#include "platform/fileprovider/domain_state.h"

#include <limits>

#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::fp {
namespace {

// Inverse of Error::domainName: only the two names that encoding writes map back, and any other
// name gives none so the caller can reject the entry.
std::optional<Error::Domain> errorDomainNamed(std::string_view name) {
    if (name == Error::fileProviderDomainName) return Error::Domain::fileProvider;
    if (name == Error::cocoaDomainName) return Error::Domain::cocoa;
    return std::nullopt;
}

// The code is read as 64 bits and rejected outside int's range, so the cast below never wraps:
// 4294967296 is refused instead of being stored as some other code.
int errorCode(const json::Value& value) {
    std::int64_t code = value.int64();
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) value.fail("out of range");
    return static_cast<int>(code);
}

// Each entry must be an object with a known domain name and an in-range code. Only domain and code
// are stored, so every decoded error has no localized description.
std::vector<Error> decodeResolvedErrors(const json::Array& array) {
    std::vector<Error> errors;
    for (json::Value entry : array) {
        json::Object error = entry.object();
        std::optional<Error::Domain> domain = errorDomainNamed(error.required("domain").stringView());
        if (!domain) entry.fail("unknown error domain");
        errors.emplace_back(*domain, errorCode(error.required("code")));
    }
    return errors;
}

// A missing "connected" reads as true, missing options as 0, a missing displayName as empty, and
// missing errors or mount point as none. These match DomainState's defaults, so a file holding
// only "registered" decodes to a default state with that flag.
DomainState decode(const json::Value& root) {
    json::Object object = root.object();
    DomainState state;
    state.displayName = object.optionalString("displayName").value_or("");
    state.registered = object.required("registered").boolean();
    state.connected = object.optionalBool("connected").value_or(true);
    state.disconnectReason = object.optionalString("disconnectReason");
    std::int64_t options = object.optionalInt64("disconnectOptions").value_or(0);
    // Options are stored as a signed JSON integer. Values below 0 or above 4294967295 are rejected
    // before narrowing to uint32.
    if (options < 0 || options > std::numeric_limits<std::uint32_t>::max()) root.fail("disconnectOptions out of range");
    state.disconnectOptions = static_cast<std::uint32_t>(options);
    if (auto errors = object.optional("resolvedErrors")) state.resolvedErrors = decodeResolvedErrors(errors->array());
    if (auto mountPoint = object.optionalString("mountPoint")) state.mountPoint = std::filesystem::path(*mountPoint);
    return state;
}

}  // namespace

// The output always holds displayName, registered, connected, disconnectOptions and
// resolvedErrors, even when empty or zero. disconnectReason and mountPoint appear only when set,
// and decode reads their absence back as none.
std::string encodeDomainState(const DomainState& state) {
    json::Writer writer;
    writer.beginObject();
    writer.member("displayName", state.displayName);
    writer.key("registered").boolean(state.registered);
    writer.key("connected").boolean(state.connected);
    if (state.disconnectReason) writer.member("disconnectReason", *state.disconnectReason);
    // A uint32 always fits in int64, so every value written here passes decode's range check.
    writer.member("disconnectOptions", static_cast<std::int64_t>(state.disconnectOptions));
    writer.key("resolvedErrors").beginArray();
    for (const Error& error : state.resolvedErrors) {
        writer.beginObject();
        writer.member("domain", error.domainName());
        // The localized description is not written, so a round trip drops it and yields errors
        // that compare equal only when they had none.
        writer.member("code", static_cast<std::int64_t>(error.code()));
        writer.endObject();
    }
    writer.endArray();
    // The path is written as its text, and decode rebuilds a path from that same text.
    if (state.mountPoint) writer.member("mountPoint", state.mountPoint->string());
    writer.endObject();
    return writer.take();
}

std::optional<DomainState> readDomainState(const std::filesystem::path& file) { return readStateFile(file, decode); }

void writeDomainState(const std::filesystem::path& file, const DomainState& state) {
    writeStateFile(file, encodeDomainState(state));
}

}  // namespace orvel::fp
