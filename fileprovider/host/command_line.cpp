/*
 * Turns the program's arguments into a CommandLine by matching the first word against a table of
 * command forms. Each form gives the verb, the range of operand counts, the option bits it accepts
 * and its synopsis. readArguments walks the rest in one pass, separating options from operands and
 * checking each option against the form's bits. parseCommandLine checks the operand count only
 * afterwards, which is why options may sit anywhere. The same table feeds parsing, rawValue and
 * the usage text, so one row serves all three.
 */
#include "fileprovider/host/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace orvel::host {
namespace {

// The options, as bits of what a command takes.
enum Option : unsigned {
    // Each option is its own bit, so a form's accepted set is an OR of them: put takes nameOption
    // | mayExistOption = 6. --cancel-after has no bit because every command takes it.
    outOption = 1,
    nameOption = 2,
    mayExistOption = 4,
    baseOption = 8,
    recursiveOption = 16,
    cacheSizeOption = 32,
};

// One row per command. The operand bounds are checked after all arguments are read, options holds
// the OR of the accepted bits, and synopsis is printed both in usage errors and in the help text.
struct CommandForm {
    Verb verb;
    std::string_view word;
    std::size_t minOperands;
    std::size_t maxOperands;
    unsigned options;
    std::string_view synopsis;
};

// Row order is the order of the usage text. Lookups take the first match, so a word listed twice
// would only ever reach its first row.
constexpr std::array commandForms{
    CommandForm{Verb::help, "help", 0, 0, 0, "help"},
    CommandForm{Verb::item, "item", 1, 1, 0, "item ID"},
    CommandForm{Verb::list, "ls", 0, 1, 0, "ls [ID]"},
    CommandForm{Verb::anchor, "anchor", 0, 0, 0, "anchor"},
    CommandForm{Verb::changes, "changes", 0, 0, 0, "changes"},
    CommandForm{Verb::fetch, "fetch", 1, 1, outOption, "fetch ID --out DIR"},
    CommandForm{Verb::makeFolder, "mkdir", 2, 2, 0, "mkdir PARENT NAME"},
    CommandForm{Verb::put, "put", 2, 2, nameOption | mayExistOption, "put PARENT FILE [--name N] [--may-exist]"},
    CommandForm{Verb::update, "update", 2, 2, baseOption, "update ID FILE [--base V]"},
    CommandForm{Verb::rename, "rename", 2, 2, 0, "rename ID NAME"},
    CommandForm{Verb::move, "move", 2, 2, 0, "move ID PARENT"},
    CommandForm{Verb::remove, "rm", 1, 1, recursiveOption | baseOption, "rm ID [--recursive] [--base V]"},
    CommandForm{Verb::mount, "mount", 1, 1, cacheSizeOption, "mount DIR [--cache-size BYTES[K|M|G]]"},
};

// Linear search for the verb's row. All thirteen Verb values have a row in the table.
const CommandForm& formOf(Verb verb) {
    return *std::find_if(commandForms.begin(), commandForms.end(),
                         [verb](const CommandForm& form) { return form.verb == verb; });
}

// Parses an unsigned 32-bit count. A sign, a fraction, trailing text, empty text or a value above
// 4294967295 (out of range for from_chars) all give the usage error, so the longest delay is about
// 49.7 days.
std::chrono::milliseconds milliseconds(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw UsageError("--cancel-after takes a whole number of milliseconds");
    }
    return std::chrono::milliseconds(value);
}

// A byte count, optionally in binary kilo-, mega- or gigabytes ("512M").
std::uint64_t byteCount(std::string_view text) {
    const UsageError wrong("--cache-size takes a number of bytes, optionally with K, M or G");
    // shift is the power of two the suffix stands for. Only upper-case K, M and G count, so "512k"
    // keeps its letter and fails to parse.
    int shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
            case 'K': shift = 10; break;
            case 'M': shift = 20; break;
            case 'G': shift = 30; break;
            default: break;
        }
        if (shift != 0) text.remove_suffix(1);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) throw wrong;
    // Refuses values that the shift would push past 64 bits. With G the limit is UINT64_MAX >> 30
    // = 17179869183. So "17179869183G" passes, while "17179869184G" (2^64 bytes) is refused.
    if (value > (UINT64_MAX >> shift)) throw wrong;
    return value << shift;
}

// Reads the options and operands after the command's word into `command`.
void readArguments(std::span<const std::string_view> arguments, const CommandForm& form, CommandLine& command) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Anything that does not start with '-', a lone "-", or anything after "--" is kept as an
        // operand, in order. Any other dash-led word goes through the option branches below and,
        // if unknown, is rejected.
        if (optionsEnded || !argument.starts_with("-") || argument == "-") {
            command.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the next argument as the option's value by advancing i. The value is therefore
        // never read as an operand or an option, even when it starts with '-'. If there is no next
        // argument, it throws instead.
        auto value = [&]() -> std::string_view {
            if (i + 1 == arguments.size()) throw UsageError(std::string(argument) + " needs a value");
            return arguments[++i];
        };
        // Rejects an option the command's row lacks and names both, e.g. "ls does not take --out".
        auto require = [&](unsigned option) {
            if ((form.options & option) == 0) {
                throw UsageError(std::string(form.word) + " does not take " + std::string(argument));
            }
        };
        // Checked without require because every command takes it. When an option is given twice,
        // the later value overwrites the earlier, here and for the other valued options.
        if (argument == "--cancel-after") {
            command.cancelAfter = milliseconds(value());
        } else if (argument == "--out") {
            require(outOption);
            command.out = std::filesystem::path(value());
        } else if (argument == "--name") {
            require(nameOption);
            command.name = std::string(value());
        } else if (argument == "--may-exist") {
            require(mayExistOption);
            command.mayExist = true;
        } else if (argument == "--base") {
            require(baseOption);
            command.base = std::string(value());
        } else if (argument == "--recursive") {
            require(recursiveOption);
            command.recursive = true;
        } else if (argument == "--cache-size") {
            require(cacheSizeOption);
            command.cacheSize = byteCount(value());
        } else {
            throw UsageError("unknown option " + std::string(argument));
        }
    }
}

}  // namespace

// Gives the command word, not the enum's name: Verb::remove yields "rm".
std::string_view rawValue(Verb verb) noexcept { return formOf(verb).word; }

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    const std::string_view word = arguments.front();
    // "--help" or "-h" as the first word returns a default CommandLine, whose verb is help.
    // Nothing after it is read.
    if (word == "--help" || word == "-h") return CommandLine{};
    const auto form = std::find_if(commandForms.begin(), commandForms.end(),
                                   [word](const CommandForm& candidate) { return candidate.word == word; });
    if (form == commandForms.end()) throw UsageError("unknown command " + std::string(word));

    CommandLine command{.verb = form->verb};
    readArguments(arguments.subspan(1), *form, command);
    // Counted after every option has been consumed, so "put --name N P F" and "put P F --name N"
    // both have two operands.
    if (command.operands.size() < form->minOperands || command.operands.size() > form->maxOperands) {
        throw UsageError("usage: " + std::string(form->synopsis));
    }
    // fetch is the one command whose option is mandatory, which the operand range cannot express.
    if (command.verb == Verb::fetch && !command.out) throw UsageError("usage: " + std::string(form->synopsis));
    return command;
}

std::string usageText() {
    std::string text = "usage: OrvelDriveFileProvider COMMAND [--cancel-after MS]\n\ncommands:\n";
    for (const CommandForm& form : commandForms) {
        text += "  ";
        text += form.synopsis;
        text += '\n';
    }
    text +=
        "\nIDs are item identifiers as the commands print them; the root is\n"
        "NSFileProviderRootContainerItemIdentifier, the space folders are space.personal\n"
        "and space.shared. Output: one JSON object per line. Exit status: 0 success,\n"
        "1 an error (its domain and code on stderr), 2 bad usage.\n";
    return text;
}

}  // namespace orvel::host
