#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "fileprovider/file_provider_extension.h"
#include "platform/fileprovider/domain_registry.h"
#include "tests/integration/signed_in_service.h"
#include "tests/support/fileprovider/completion_recorder.h"
#include "tests/support/stepped_clock.h"
#include "tests/support/temp_folder.h"

namespace orvel::test {

using ItemAnswer = CompletionRecorder<std::shared_ptr<const fp::Item>, std::optional<fp::Error>>;
using FetchAnswer =
    CompletionRecorder<std::optional<std::filesystem::path>, std::shared_ptr<const fp::Item>, std::optional<fp::Error>>;
using ChangeAnswer = CompletionRecorder<std::shared_ptr<const fp::Item>, std::uint32_t, bool, std::optional<fp::Error>>;
using DeleteAnswer = CompletionRecorder<std::optional<fp::Error>>;

// The extension of the "orvel-drive" domain as the system sees it, against
// the fake service over the real transport: a signed-in drive API, an index
// file and a group container in a fresh folder (the domain registered there),
// a shared-status suite of its own, a fixed clock, computer name, label and
// time zone. Tests seed the service's drive, catch the index up, and call the
// extension through completion recorders.
class ExtensionTest : public ServiceTest {
protected:
    static constexpr std::chrono::seconds answerTimeout{20};

    TempFolder folder;
    std::filesystem::path container = folder / "group";
    std::filesystem::path indexFile = container / "FileProvider" / "index-v1.json";
    fp::Domain domain{"orvel-drive", "Orvel Drive"};
    std::shared_ptr<fp::DomainRegistry> registry = registered();
    Preferences suite = *Preferences::suite(folder.path(), "group.test");
    SharedState status{suite};
    // 2024-03-05 14:07:09 UTC.
    Date now = Date(std::chrono::duration<double>(1'709'647'629.0));
    DriveAPI api{issuer, transport,
                 manager(std::make_shared<MemoryTokenStorage>(stored(service.auth().issueTokens(), 3600)))};
    // Never moved: after its first save, the index is saved again only when
    // flushed or at its end.
    std::shared_ptr<SteppedClock> indexClock = std::make_shared<SteppedClock>();
    std::shared_ptr<IndexStore> store = std::make_shared<IndexStore>(indexFile, api, indexClock);
    std::shared_ptr<FileProviderExtension> extension = makeExtension();

    ~ExtensionTest() override {
        if (extension) {
            EXPECT_TRUE(extension->waitIdle(answerTimeout)) << "an operation is still running";
        }
    }

    std::shared_ptr<fp::DomainRegistry> registered() {
        auto made = std::make_shared<fp::DomainRegistry>(container, [this] { return now; });
        made->add(domain);
        return made;
    }

    ExtensionServices services() {
        return ExtensionServices{
            .domain = domain,
            .api = api,
            .store = store,
            .transfers =
                std::make_shared<const Transfers>(curl::Session(Transfers::sessionSettings("extension-test")), issuer),
            .errors = ErrorMapping(status, LocalizationTable()),
            .status = status,
            .registry = registry,
            .fallbackTemporaryFolder = folder / "private" / "tmp",
            .clock = [this] { return now; },
            .computerName = "Test Computer",
            .conflictLabel = "conflict",
            .timeZone = "UTC",
            .supportsEviction = true,
        };
    }

    std::shared_ptr<FileProviderExtension> makeExtension() {
        return std::make_shared<FileProviderExtension>(services());
    }

    // The domain's private temporary folder, where downloads land.
    std::filesystem::path temporaryFolder() const { return registry->manager(domain)->temporaryDirectoryURL(); }

    // Every request the service received so far, as "METHOD path".
    std::vector<std::string> requestLines() {
        std::vector<std::string> lines;
        for (const auto& request : service.requests().all()) lines.push_back(request.method + " " + request.path);
        return lines;
    }
};

}  // namespace orvel::test
