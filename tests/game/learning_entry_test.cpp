// How the four learning screens come up: every tile or animal waits off the stage until its own
// start time and then comes to rest at home with its screen's ease; what is drawn over what; and
// the Back key pressed before the entry, which must leave nothing behind.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "learning_fixture.h"

namespace {

const Learning kScreens[] = {Learning::Numbers, Learning::Alphabet, Learning::AnimalSound,
                             Learning::AnimalInstrument};

std::string screenTag(const ::testing::TestParamInfo<Learning>& info) {
    return learningClass(info.param);
}

class LearningEntry : public LearningFixture, public ::testing::WithParamInterface<Learning> {};

TEST_P(LearningEntry, EachItemWaitsUntilItsStartTimeThenRestsAtHome) {
    const Learning l = GetParam();
    open(l);
    const int count = itemCount(l);

    // Margins of a little over two frames either side of each deadline.
    constexpr double kMargin = 0.04;
    enum class Expect { Waiting, Moved, Home };
    struct Check {
        double t;
        int n;
        Expect what;
    };
    std::vector<Check> checks;
    for (int n = 1; n <= count; ++n) {
        const double at = plan(l, n).movesAt;
        checks.push_back({at - kMargin, n, Expect::Waiting});
        checks.push_back({at + kMargin, n, Expect::Moved});
        checks.push_back({at + 1 + kMargin, n, Expect::Home});
    }
    std::stable_sort(checks.begin(), checks.end(),
                     [](const Check& a, const Check& b) { return a.t < b.t; });

    for (int n = 1; n <= count; ++n) {
        ASSERT_NE(item(n), nullptr) << "no picture " << plan(l, n).picture;
        expectScale(item(n), 1, 1, "on creation");
    }
    for (const Check& c : checks) {
        runUntil(c.t);
        const ItemPlan p = plan(l, c.n);
        const std::string what =
            "item " + std::to_string(c.n) + " at " + std::to_string(c.t) + " s";
        switch (c.what) {
            case Expect::Waiting:
                expectAt(item(c.n), p.wait, what + ", still waiting");
                break;
            case Expect::Moved:
                EXPECT_NE(item(c.n)->position(), p.wait) << what << ", should have left";
                break;
            case Expect::Home:
                expectAt(item(c.n), p.home, what + ", at rest");
                EXPECT_EQ(item(c.n)->numberOfRunningActions(), 0u) << what;
                break;
        }
    }
}

// Back-out passes home once and settles back; the elastic ease springs to and fro across it.
TEST_P(LearningEntry, TheEntryMoveOvershootsHomeWithTheScreensEase) {
    const Learning l = GetParam();
    open(l);
    const int count = itemCount(l);
    const bool vertical = l == Learning::Numbers || l == Learning::Alphabet;
    auto along = [vertical](engine::Vec2 v) { return vertical ? v.y : v.x; };

    std::vector<int> crossings(count + 1, 0), lastSide(count + 1, 0);
    for (int n = 1; n <= count; ++n) {
        const ItemPlan p = plan(l, n);
        lastSide[n] = along(p.wait) > along(p.home) ? 1 : -1;
    }
    while (stage().time() < 4.3) {
        step();
        for (int n = 1; n <= count; ++n) {
            const float d = along(item(n)->position()) - along(plan(l, n).home);
            const int side = d > 1e-3f ? 1 : d < -1e-3f ? -1 : 0;
            if (side != 0 && side != lastSide[n]) {
                ++crossings[n];
                lastSide[n] = side;
            }
        }
    }
    for (int n = 1; n <= count; ++n) {
        if (entryEase(l) == Ease::BackOut)
            EXPECT_EQ(crossings[n], 1) << "item " << n;
        else
            EXPECT_GE(crossings[n], 3) << "item " << n;
        expectAt(item(n), plan(l, n).home, "item " + std::to_string(n) + " at rest");
    }
}

std::string label(const engine::Node* n) {
    if (auto* s = dynamic_cast<const engine::Sprite*>(n)) return s->file();
    return n->name();
}

TEST_P(LearningEntry, DrawsFrameThenItemsThenCurtainWithTheOverlayAboveAndBurstsOnTop) {
    const Learning l = GetParam();
    engine::Layer* s = open(l);

    std::vector<std::string> want{
        l == Learning::AnimalInstrument ? "AnimalInstrumentView_Bg.png" : "AlphabetView_Bg.png",
        "Back.png"};
    for (int i = 1; i <= 4; ++i) want.push_back("LevelsBtn" + std::to_string(i) + ".png");
    for (int n = 1; n <= itemCount(l); ++n) want.push_back(plan(l, n).picture);
    want.insert(want.end(), {"Curtain_1.png", "Curtain_2.png"});
    if (l == Learning::AnimalInstrument) want.push_back("black.png");
    want.push_back("Particle");

    std::vector<std::string> got;
    for (const engine::Node* n : s->childrenInDrawOrder()) got.push_back(label(n));
    EXPECT_EQ(got, want);

    if (auto* a = screen<AnimalInstrumentView>()) {
        ASSERT_NE(a->overlay, nullptr);
        EXPECT_FALSE(a->overlay->isVisible());
        EXPECT_EQ(a->overlay->localZOrder(), 20);
        expectAt(a->overlay, {512, 384}, "overlay");
        expectScale(a->overlay, 1, 1, "overlay");
        for (int j = 1; j <= 9; ++j) EXPECT_EQ(a->animals[j]->localZOrder(), 1) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Learning, LearningEntry, ::testing::ValuesIn(kScreens), screenTag);

// The Back key cancels the entry that is still pending; on the tile screens the curtain sound,
// due at the same moment, goes with it.
struct EarlyBackCase {
    Learning screen;
    double backAt;
    double checkAt;  // before the fade out of the screen has ended
    int curtainSounds;
};

const EarlyBackCase kEarlyBack[] = {
    {Learning::Numbers, 0.3, 0.75, 0},
    {Learning::Alphabet, 0.3, 0.75, 0},
    {Learning::AnimalSound, 1.2, 1.65, 1},
    {Learning::AnimalInstrument, 1.2, 1.65, 1},
};

void PrintTo(const EarlyBackCase& c, std::ostream* os) { *os << learningClass(c.screen); }

class LearningEarlyBack : public LearningFixture,
                          public ::testing::WithParamInterface<EarlyBackCase> {};

TEST_P(LearningEarlyBack, BackKeyBeforeTheEntryCancelsIt) {
    const EarlyBackCase& c = GetParam();
    open(c.screen);
    // The screen is the outgoing one once Back is pressed; it lives until its fade has ended.
    std::vector<engine::Sprite*> items;
    for (int n = 1; n <= itemCount(c.screen); ++n) items.push_back(item(n));
    runUntil(c.backAt);
    back();
    EXPECT_EQ(routerCode(), 9);

    runUntil(c.checkAt);
    ASSERT_TRUE(stage().inTransition());
    for (int n = 1; n <= itemCount(c.screen); ++n) {
        const std::string what = "item " + std::to_string(n);
        expectAt(items[n - 1], plan(c.screen, n).wait, what);
        EXPECT_EQ(items[n - 1]->numberOfRunningActions(), 0u) << what;
    }
    runUntil(2.5);
    EXPECT_EQ(screenName(), "LoadingScreen");
    EXPECT_EQ(count("effect Curtain Open.mp3"), c.curtainSounds);
}

INSTANTIATE_TEST_SUITE_P(Learning, LearningEarlyBack, ::testing::ValuesIn(kEarlyBack),
                         [](const ::testing::TestParamInfo<EarlyBackCase>& info) {
                             return std::string(learningClass(info.param.screen));
                         });

}  // namespace
