/*
 * Stores two sessions under one project, a cancelled one and a tree made from the first, then
 * writes a PNG under /tmp and prints a dump to standard output.
 */
#include "HistoryFixture.h"

#include "support/SnapshotSupport.h"

namespace orvane {
namespace {

using namespace platform::ui;

struct HistoryLooks : testing::HistoryFixture {};

TEST_F(HistoryLooks, Smoke) {
    auto book = project("Book");
    auto a = session(local(3, 2, 9, 5), 25, book.id, "Outline chapter two");
    auto b = session(local(3, 1, 14, 0), 50, book.id);
    auto cx = cancelled(local(2, 27, 16, 0), 10, 25, std::nullopt, "Inbox zero");
    auto t = tree(a, "birch");
    storeAll({a, b, cx}, {t}, {book});
    d({1000, 680}).writePNG("/tmp/history-smoke.png");
    std::cout << d().dump() << std::endl;
}

} // namespace
} // namespace orvane
