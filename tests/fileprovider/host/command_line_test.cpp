/*
 * Tests parseCommandLine, which turns a list of words into a CommandLine with a verb, its operands
 * and the options that verb accepts. Options may come before or after operands, and "--" ends
 * option parsing. A wrong verb, a wrong operand count, an option another verb owns, or a bad
 * number or size unit throws UsageError.
 */
#include "fileprovider/host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel::host {
namespace {

// Pairs the words given with the CommandLine they must parse to, compared as a whole.
struct Accepted {
    std::vector<std::string_view> words;
    CommandLine expected;
};

TEST(CommandLine, ReadsEveryCommandWithItsOperandsAndOptionsInAnyOrder) {
    using namespace std::chrono_literals;
    // Examples below: "ls" maps to Verb::list and "rm" to Verb::remove. "--cancel-after 250"
    // becomes 250 ms. "--cache-size 512M" becomes 512 << 20 = 536870912 bytes, while a bare "4096"
    // means bytes. After "--", "--odd name" is an operand.
    const std::vector<Accepted> cases{
        {{"item", "42"}, {.verb = Verb::item, .operands = {"42"}}},
        {{"ls"}, {.verb = Verb::list}},
        {{"ls", "space.shared", "--cancel-after", "250"},
         {.verb = Verb::list, .operands = {"space.shared"}, .cancelAfter = 250ms}},
        {{"anchor"}, {.verb = Verb::anchor}},
        {{"changes", "--cancel-after", "0"}, {.verb = Verb::changes, .cancelAfter = 0ms}},
        {{"fetch", "--out", "/tmp/x", "7"}, {.verb = Verb::fetch, .operands = {"7"}, .out = "/tmp/x"}},
        {{"mkdir", "space.personal", "New"}, {.verb = Verb::makeFolder, .operands = {"space.personal", "New"}}},
        {{"put", "3", "a.txt", "--may-exist", "--name", "b.txt"},
         {.verb = Verb::put, .operands = {"3", "a.txt"}, .name = "b.txt", .mayExist = true}},
        {{"update", "5", "a.txt", "--base", "12"}, {.verb = Verb::update, .operands = {"5", "a.txt"}, .base = "12"}},
        {{"rename", "5", "--", "--odd name"}, {.verb = Verb::rename, .operands = {"5", "--odd name"}}},
        {{"move", "5", "space.shared"}, {.verb = Verb::move, .operands = {"5", "space.shared"}}},
        {{"rm", "--recursive", "9", "--base", "3"},
         {.verb = Verb::remove, .operands = {"9"}, .base = "3", .recursive = true}},
        {{"mount", "/home/u/Orvel Drive"}, {.verb = Verb::mount, .operands = {"/home/u/Orvel Drive"}}},
        {{"mount", "--cache-size", "512M", "/m"},
         {.verb = Verb::mount, .operands = {"/m"}, .cacheSize = std::uint64_t{512} << 20}},
        {{"mount", "/m", "--cache-size", "4096"}, {.verb = Verb::mount, .operands = {"/m"}, .cacheSize = 4096}},
        {{"help"}, {.verb = Verb::help}},
        {{"--help"}, {.verb = Verb::help}},
    };
    for (const Accepted& accepted : cases) {
        // The first word names the case in a failure message.
        SCOPED_TRACE(std::string(accepted.words.front()));
        EXPECT_EQ(parseCommandLine(accepted.words), accepted.expected);
    }
}

TEST(CommandLine, RefusesWhatNoCommandTakes) {
    const std::vector<std::vector<std::string_view>> refused{
        {},
        {"list"},                                 // the command is "ls"
        {"item"},                                 // missing operand
        {"item", "1", "2"},                       // one too many
        {"ls", "a", "b"},                         // at most one
        {"fetch", "1"},                           // --out is required
        {"fetch", "1", "--out"},                  // missing value
        {"rename", "1", "--name", "x"},           // another command's option
        {"put", "1", "f", "--recursive"},         // another command's option
        {"rm", "1", "--force"},                   // unknown option
        {"ls", "--cancel-after", "soon"},         // not a number
        {"ls", "--cancel-after", "-5"},           // not a whole number of milliseconds
        {"ls", "--cancel-after", "99999999999"},  // out of range
        {"mkdir", "space.personal", "-weird"},    // an operand that looks like an option needs "--"

        {"ls", "--cache-size", "1G"},                     // only the mount has a cache
        {"mount", "/m", "--cache-size", "2T"},            // no such unit
        {"mount", "/m", "--cache-size", "G"},             // no number
        {"mount", "/m", "--cache-size", "99999999999G"},  // out of range
    };
    for (const std::vector<std::string_view>& words : refused) {
        // An empty list has no front word, so it is labelled by hand.
        SCOPED_TRACE(words.empty() ? std::string("(nothing)") : std::string(words.front()));
        // The cast discards the result; only the exception matters.
        EXPECT_THROW(static_cast<void>(parseCommandLine(words)), UsageError);
    }
}

}  // namespace
}  // namespace orvel::host
