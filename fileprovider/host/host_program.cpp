#include "fileprovider/host/host_program.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "fileprovider/file_provider_extension.h"
#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/command_line.h"
#include "fileprovider/host/host_commands.h"
#include "fileprovider/host/host_error.h"
#include "fileprovider/host/index_writer_lock.h"
#include "fileprovider/host/mount/mount_command.h"
#include "fileprovider/host/mount/mount_lock.h"
#include "fileprovider/host/stored_anchor.h"
#include "platform/bundle.h"
#include "platform/fileprovider/domain_registry.h"
#include "shared/config/configuration.h"

namespace orvel::host {
namespace {

constexpr std::string_view programName = "OrvelDriveFileProvider";
// Longer than the longest transfer the extension allows (an hour) and the
// look-ups around it.
constexpr std::chrono::minutes answerTimeout{75};
// Temporary files older than this belong to no running operation.
constexpr std::chrono::hours staleTemporaryAge{24};
// How long the extension's tasks get to finish after the answer.
constexpr std::chrono::seconds settleTimeout{30};

// The registered domain of the running program, or FileProvider -2013.
fp::Domain registeredDomain(const fp::DomainRegistry& registry) {
    const std::vector<fp::Domain> domains = registry.domains();
    const auto found = std::find_if(domains.begin(), domains.end(),
                                    [](const fp::Domain& domain) { return domain.identifier == domainIdentifier; });
    if (found == domains.end()) {
        throw fp::Error::fileProvider(
            fp::FileProviderCode::providerDomainNotFound,
            "the domain \"" + std::string(domainIdentifier) + "\" is not registered: sign in with Orvel Drive first");
    }
    return *found;
}

void requireConnected(const fp::DomainManager& manager) {
    const fp::DomainState state = manager.state();
    if (state.connected) return;
    std::string message = "the domain \"" + manager.identifier() + "\" is paused (disconnected";
    if (state.disconnectReason && !state.disconnectReason->empty()) message += ": " + *state.disconnectReason;
    throw HostError(message + "); resume it in Orvel Drive first");
}

void purgeStaleTemporaryFiles(const fp::DomainManager& manager) noexcept {
    try {
        static_cast<void>(manager.purgeTemporaryFiles(staleTemporaryAge));
    } catch (...) {
        // Left for the next start: the command does not depend on it.
    }
}

// The extension for as long as the command runs; afterwards it is
// invalidated and its tasks get a moment to finish before it goes.
class ExtensionSession {
public:
    explicit ExtensionSession(const fp::Domain& domain) : extension_(FileProviderExtension::make(domain)) {}
    ~ExtensionSession() {
        extension_->invalidate();
        static_cast<void>(extension_->waitIdle(settleTimeout));
    }
    ExtensionSession(const ExtensionSession&) = delete;
    ExtensionSession& operator=(const ExtensionSession&) = delete;

    [[nodiscard]] FileProviderExtension& extension() { return *extension_; }

private:
    std::shared_ptr<FileProviderExtension> extension_;
};

void printError(std::ostream& err, const fp::Error& error) {
    err << error.domainName() << ' ' << error.code();
    if (error.localizedDescription()) err << ": " << *error.localizedDescription();
    err << '\n';
}

int run(const CommandLine& command, std::ostream& out) {
    const Bundle& bundle = Bundle::main();
    const fp::DomainRegistry registry(sharedContainer(bundle));
    const fp::Domain domain = registeredDomain(registry);
    const std::optional<fp::DomainManager> manager = registry.manager(domain);
    if (!manager) throw fp::Error::fileProvider(fp::FileProviderCode::providerDomainNotFound);
    requireConnected(*manager);
    purgeStaleTemporaryFiles(*manager);

    if (command.verb == Verb::mount) {
        // Before the extension opens the domain's index: one mount per
        // domain, and nothing else writing the index while it runs.
        const MountLock mountLock(*manager);
        const IndexWriterLock indexLock = IndexWriterLock::forMount(*manager);
        ExtensionSession session(domain);
        MountOptions options;
        if (command.cacheSize) options.cacheCapacity = *command.cacheSize;
        options.flushIndex = [&session] { session.extension().flushIndex(); };
        runMount(session.extension(), *manager, command.operands.at(0), out, options);
        return exitSuccess;
    }
    const IndexWriterLock indexLock = IndexWriterLock::forCommand(*manager);
    const auto deadline = std::chrono::steady_clock::now() + answerTimeout;
    ExtensionSession session(domain);
    // After the session: stopped before the extension goes.
    CancelTimer timer(command.cancelAfter);
    HostCommands commands(session.extension(), StoredAnchor::of(manager->folder()), timer, out, deadline,
                          [&session] { session.extension().flushIndex(); });
    commands.run(command);
    out.flush();
    if (!out) throw HostError("the output could not be written");
    return exitSuccess;
}

}  // namespace

int runHost(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
    CommandLine command;
    try {
        command = parseCommandLine(arguments);
    } catch (const UsageError& error) {
        err << programName << ": " << error.what() << "\n\n" << usageText();
        return exitUsage;
    }
    if (command.verb == Verb::help) {
        out << usageText();
        return exitSuccess;
    }
    try {
        return run(command, out);
    } catch (const fp::Error& error) {
        printError(err, error);
    } catch (const std::exception& error) {
        err << programName << ": " << error.what() << '\n';
    }
    return exitFailure;
}

}  // namespace orvel::host
