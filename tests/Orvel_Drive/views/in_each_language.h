#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel::app::test {

// The windows read their texts once per process: a test of how they look in
// each language runs this test program again per language with `filter`,
// one test that checks the language it runs in.
inline void runInEachLanguage(const std::string& filter) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    for (const char* language : {"ru", "az", "en"}) {
        SCOPED_TRACE(language);
        // Preferences of its own: a language stored there would win.
        orvel::test::TempFolder preferences;
        orvel::test::ScopedEnvironment environment;
        environment.set("LANGUAGE", language);
        environment.set("XDG_CONFIG_HOME", preferences.path().string());
        const orvel::test::ProcessResult run = orvel::test::runProcess(self, {"--gtest_filter=" + filter});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    }
}

}  // namespace orvel::app::test
