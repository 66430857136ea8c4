/*
 * Gives named model states for the popover and onboarding windows. Each State pairs a name with a
 * function that writes fields into a FakeAppModel. signedIn and signedOut set or clear each field
 * they touch, so one state may follow another on the same model without leftovers in those fields.
 * The other states start from one of these and change a few fields. Dates are taken relative to
 * the system clock when a state is applied, so relative-time texts read the same on each run.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/time/clock.h"
#include "tests/Orvel_Drive/views/fake_app_model.h"

// The states of the windows that the screenshot program draws, over the
// recording fake model; the popover's layout tests go through the same ones.
namespace orvel::app::test::screens {

using namespace std::chrono_literals;

// Reads the system clock each time it runs, so ages stay the same whenever a state is applied.
inline Date ago(std::chrono::seconds age) { return orvel::systemNow() - age; }

// Fills every field of an entry, including author, size and category, so rows draw fully in
// screenshots and layout tests.
inline RecentEntry entry(std::string id, std::string name, std::string folder, FileCategory category, std::int64_t size,
                         std::chrono::seconds age, bool conflict = false) {
    return RecentEntry{.id = std::move(id),
                       .name = std::move(name),
                       .folder = std::move(folder),
                       .category = category,
                       .size = size,
                       .updatedAt = ago(age),
                       .by = std::string("Лейла Мамедова"),
                       .isConflict = conflict};
}

// The samples span several file categories, ages from minutes to days, a name containing markup
// and a long name. The last entry is a conflict copy, which the banners state reuses.
inline std::vector<RecentEntry> sampleRecents() {
    return {
        entry("r1", "Отчёт за квартал.pdf", "Документы", FileCategory::pdf, 2'400'000, 3min),
        entry("r2", "Бюджет 2027.xlsx", "Финансы", FileCategory::excel, 88'000, 2h),
        entry("r3", "logo-final.png", "Проекты", FileCategory::image, 540'000, 26h),
        entry("r4", "<img src=x> notes.md", "Мой диск", FileCategory::text, 1'200, 9 * 24h),
        entry("r5", "Презентация (конфликт).pptx", "Проекты", FileCategory::powerpoint, 5'100'000, 40min, true),
    };
}

// A signed-in user with a drive in use.
inline void signedIn(FakeAppModel& model) {
    model.phaseValue = Phase::signedIn;
    model.emailValue = "leyla.mammadova@example.com";
    // The same instant goes into the status and the last-sync field so both show one moment.
    const Date lastSync = ago(2min);
    model.statusValue = StatusCase::UpToDate{lastSync};
    model.lastSyncAtValue = lastSync;
    model.recentsValue = sampleRecents();
    // Clearing banners, the error and the pause flag stops them leaking in from a state applied
    // earlier to the same model.
    model.bannersValue.clear();
    model.usageValue = Usage{.used = 7'300'000'000, .quota = 16'000'000'000};
    model.countsValue = {{Space::personal, 1'284}, {Space::shared, 356}};
    model.signInErrorValue.reset();
    model.pausedValue = false;
}

inline void signedOut(FakeAppModel& model) {
    model.phaseValue = Phase::signedOut;
    model.emailValue.reset();
    model.statusValue = StatusCase::SignedOut{};
    model.lastSyncAtValue.reset();
    model.recentsValue.clear();
    model.bannersValue.clear();
    model.usageValue.reset();
    model.countsValue.clear();
    model.signInErrorValue.reset();
}

inline void signingIn(FakeAppModel& model) {
    // Signing in differs from signed out only in the phase, so it builds on signedOut.
    signedOut(model);
    model.phaseValue = Phase::signingIn;
}

struct State {
    std::string name;
    std::function<void(FakeAppModel&)> set;
};

inline std::vector<State> popoverStates() {
    // Returns a setter for one direction: 3 of 8 files and 42 of 120 million bytes, with the meter
    // at 0.35.
    const auto transferring = [](bool uploading) {
        return [uploading](FakeAppModel& model) {
            signedIn(model);
            model.statusValue = StatusCase::Transferring{Transfer{.uploading = uploading,
                                                                  .filesDone = 3,
                                                                  .filesTotal = 8,
                                                                  .bytesDone = 42'000'000,
                                                                  .bytesTotal = 120'000'000,
                                                                  .fraction = 0.35}};
        };
    };
    std::vector<State> states{
        {"upToDate", signedIn},
        {"upToDate-empty",
         [](FakeAppModel& model) {
             signedIn(model);
             model.recentsValue.clear();
             model.usageValue.reset();
         }},
        {"uploading", transferring(true)},
        {"downloading", transferring(false)},
        {"paused",
         [](FakeAppModel& model) {
             signedIn(model);
             model.statusValue = StatusCase::Paused{};
             model.pausedValue = true;
         }},
        {"offline",
         [](FakeAppModel& model) {
             signedIn(model);
             model.statusValue = StatusCase::Offline{};
         }},
        {"statusSignedOut",
         [](FakeAppModel& model) {
             // Keeps the signed-in panel while the status says signed out, to lay out that status
             // text on the signed-in panel.
             signedIn(model);
             model.statusValue = StatusCase::SignedOut{};
         }},
        {"overQuota",
         [](FakeAppModel& model) {
             signedIn(model);
             // 24 of 16 billion bytes, about 150%, exercises the over-quota percentage and error
             // tint.
             model.usageValue = Usage{.used = 24'000'000'000, .quota = 16'000'000'000};
         }},
        {"banners",
         [](FakeAppModel& model) {
             signedIn(model);
             model.statusValue = StatusCase::Problem{Problem::quota};
             // Pairs a problem banner with a conflict banner built from the last sample, the
             // conflict copy.
             model.bannersValue = {Banner::problem(Problem::quota), Banner::conflict(sampleRecents().back())};
         }},
        {"signedOut", signedOut},
        {"signingIn", signingIn},
        {"signInError",
         [](FakeAppModel& model) {
             signedOut(model);
             model.signInErrorValue = "The browser did not answer in time. Try signing in again.";
         }},
    };
    // One extra state per problem in allProblems, named from its raw value, each showing that
    // problem as status and as a single banner.
    for (const Problem problem : orvel::allProblems) {
        states.push_back({"problem-" + std::string(orvel::rawValue(problem)), [problem](FakeAppModel& model) {
                              signedIn(model);
                              model.statusValue = StatusCase::Problem{problem};
                              model.bannersValue = {Banner::problem(problem)};
                          }});
    }
    return states;
}

// The onboarding window follows the model from the welcome step on: each
// state is set after the window was shown signed out.
inline std::vector<State> onboardingStates() {
    // Ends with signedIn, the state that follows a successful sign-in.
    return {
        {"welcome", signedOut},
        {"waiting", signingIn},
        {"signInError",
         [](FakeAppModel& model) {
             signedOut(model);
             model.signInErrorValue = "The sign-in page could not be opened in a browser.";
         }},
        {"done", signedIn},
    };
}

}  // namespace orvel::app::test::screens
