// The readers' properties over the committed seeds of their fuzzers and fixed mutations of them:
// checked wherever the tests run, with or without a fuzzing compiler.

#include "ReaderProperties.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace reader_properties_test {

using namespace orvane::fuzz;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> seeds(const std::string& reader) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(orvane::test::sourceDirectory() / "corpus" / reader)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out.push_back(bytes.str());
    }
    return out;
}

// Changes a fuzzer would make: bytes flipped, pieces of text that readers must see through put
// in, pieces taken out, repeated or cut off, two inputs spliced.
std::string mutated(const std::vector<std::string>& inputs, std::mt19937& random) {
    auto pick = [&](std::size_t below) { return below == 0 ? 0 : std::size_t(random() % below); };
    static const std::string pieces[] = {"1e400", "-1e400", "99999999999999999999999", "1e-400", "-0", "[", "]", "{", "}", "\"",
                                         "\\", "\\u0000", "\\ud800", "\n", ",", ":", "null", "true", " ", "\xff", "\xc3",
                                         std::string(600, '['), "nan", "inf", "0x10", "'", "@as []", "uint32 4294967296"};
    std::string text = inputs[pick(inputs.size())];
    for (int changes = 1 + int(pick(3)); changes > 0; --changes) {
        const std::size_t at = pick(text.size() + 1);
        switch (pick(6)) {
        case 0:
            if (!text.empty()) text[std::min(at, text.size() - 1)] ^= char(1 << pick(8));
            break;
        case 1: text.insert(at, pieces[pick(std::size(pieces))]); break;
        case 2: text.erase(at, pick(16)); break;
        case 3: text.insert(at, text.substr(pick(text.size() + 1), pick(32))); break;
        case 4: text.resize(at); break;
        default: {
            const std::string& other = inputs[pick(inputs.size())];
            text = text.substr(0, at) + other.substr(pick(other.size() + 1));
        }
        }
    }
    return text;
}

using OwnChange = std::string (*)(std::string_view, std::mt19937&);

// The property over every seed and `count` mutations of them, the same ones at every run; a
// failure names the bytes. Where the reader has a change of its own (its fuzzer's), half the
// mutations are that change of a seed.
void holdsForSeedsAndMutations(const std::string& reader, Broken (*holds)(std::string_view), int count, OwnChange own = nullptr) {
    const std::vector<std::string> inputs = seeds(reader);
    ASSERT_FALSE(inputs.empty()) << "no seeds for " << reader;
    std::mt19937 random(20261216);
    auto mutation = [&] { return own && random() % 2 ? own(inputs[random() % inputs.size()], random) : mutated(inputs, random); };
    for (int n = -int(inputs.size()); n < count; ++n) {
        const std::string input = n < 0 ? inputs[std::size_t(n + int(inputs.size()))] : mutation();
        const Broken broken = holds(input);
        ASSERT_FALSE(broken) << *broken << "\ninput: " << shown(input, 4000);
    }
}

} // namespace

TEST(ReaderProperties, SettingsFile) { holdsForSeedsAndMutations("settings", settingsFileHolds, 500); }
TEST(ReaderProperties, LoansFile) { holdsForSeedsAndMutations("loans", loansFileHolds, 300); }
TEST(ReaderProperties, StoreFile) { holdsForSeedsAndMutations("store", storeFileHolds, 60, withAListingChanged); }
TEST(ReaderProperties, RequestLine) { holdsForSeedsAndMutations("request-line", requestLineHolds, 2000); }
TEST(ReaderProperties, ShellTrays) { holdsForSeedsAndMutations("shell-trays", shellTraysHold, 2000); }

} // namespace reader_properties_test
