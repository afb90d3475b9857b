// Scene churn: every screen entered and left over and over, directly and through the game's own
// routes, with the Back key pressed inside fades and scenes replaced while their timers, actions
// and particle bursts are still pending. After each exit, once the fade is over, everything the
// screen made must be gone: the engine's live counts come back to what they were before.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/images.h"
#include "engine/core/sprite.h"
#include "reliability_fixture.h"

namespace {

// How a visit ends; every screen is left each way in turn.
enum class Way {
    BackInsideFades,       // Back pressed during the fade in and during the fade out: ignored
    TimerPending,          // replaced at once after a tap: its timers and burst still to come
    BurstRunning,          // replaced while the tap's particle burst is under way
    ReplacedDuringFadeIn,  // a second replacement asked for before the first fade has ended
    BackKeyRoute,          // left by the screen's own Back key, then the loading screen replaced
};
constexpr Way kWays[] = {Way::BackInsideFades, Way::TimerPending, Way::BurstRunning,
                         Way::ReplacedDuringFadeIn, Way::BackKeyRoute};

const char* wayName(Way w) {
    switch (w) {
        case Way::BackInsideFades:
            return "Back inside fades";
        case Way::TimerPending:
            return "timer pending";
        case Way::BurstRunning:
            return "burst running";
        case Way::ReplacedDuringFadeIn:
            return "replaced during fade in";
        case Way::BackKeyRoute:
            return "Back key route";
    }
    return "";
}

constexpr int kRounds = 20;

class ChurnTest : public ReliabilityFixture {
  protected:
    void SetUp() override {
        ReliabilityFixture::SetUp();
        launch();
        toEmptyScene();
        finishFade();
        baseline = live();
    }

    void toEmptyScene() {
        // What the screen still had under way when it was told to go.
        const LiveCounts now = reachable();
        if (now.timers > 0) ++leftWithTimers;
        if (now.particleSystems > 0) ++leftWithParticles;
        stage().replaceScene(engine::Scene::create(), 0.5f);
    }

    // One visit to `row`, left in the given way, checked once the fade out is over.
    void visit(const ScreenEntry& row, Way way, int round) {
        const std::string where =
            std::string(row.name) + ", " + wayName(way) + ", round " + std::to_string(round);
        stage().replaceScene(row.createScene(), 0.5f);
        ASSERT_TRUE(stage().inTransition()) << where;
        ASSERT_EQ(screenName(), row.name) << where;
        if (round == 0) pinPictures(stage().runningScene());
        const bool isMain = std::string(row.name) == "MainScreen";
        switch (way) {
            case Way::BackInsideFades:
                ticks(1 + round % (kFadeFrames - 1));
                EXPECT_FALSE(backHeard()) << where << ": Back heard during the fade in";
                finishFade();
                ASSERT_EQ(screenName(), row.name) << where << ": Back during the fade moved on";
                tap(itemOf(row));
                toEmptyScene();
                ticks(1 + (round * 7) % (kFadeFrames - 1));
                EXPECT_FALSE(backHeard()) << where << ": Back heard during the fade out";
                break;
            case Way::TimerPending:
                finishFade();
                ticks(round * 3);
                tap(itemOf(row));
                toEmptyScene();
                break;
            case Way::BurstRunning:
                finishFade();
                ticks(round * 5);
                tap(itemOf(row));
                ticks(2);
                toEmptyScene();
                break;
            case Way::ReplacedDuringFadeIn:
                ticks(round % kFadeFrames);
                toEmptyScene();
                EXPECT_FALSE(backHeard()) << where << ": Back heard with a replacement queued";
                break;
            case Way::BackKeyRoute:
                finishFade();
                ticks(round * 3);
                if (isMain) {
                    // Back on the title ends the game; the play button is its way out.
                    toEmptyScene();
                    break;
                }
                EXPECT_TRUE(backHeard()) << where << ": the screen did not hear Back";
                if (std::string(row.name) == "LoadingScreen") {
                    // Back only hushes the jingle here; the route goes on as planned.
                    EXPECT_FALSE(stage().inTransition())
                        << where << ": Back left the loading screen";
                } else {
                    ASSERT_TRUE(stage().inTransition()) << where << ": Back did not leave";
                    ticks(round % kFadeFrames);
                    EXPECT_FALSE(backHeard())
                        << where << ": a second Back was heard inside the fade";
                    finishFade();
                    EXPECT_EQ(screenName(), "LoadingScreen")
                        << where << ": Back did not lead to loading";
                }
                toEmptyScene();
                break;
        }
        finishFade();
        ++visits;
        ASSERT_EQ(screenName(), "") << where << ": the empty scene is not showing";
        ASSERT_EQ(live(), baseline) << where << ": the screen left something behind";
        ASSERT_TRUE(eng->events().isEnabled()) << where << ": input stayed off";
    }

    LiveCounts baseline;
    int visits = 0;
    int leftWithTimers = 0;
    int leftWithParticles = 0;
};

TEST_F(ChurnTest, EmptySceneIsTheBaseline) { EXPECT_EQ(baseline, (LiveCounts{1, 0, 0, 0, 0, 1})); }

// [Churn][Direct] every screen, every way out, many times: nothing is left behind.
TEST_F(ChurnTest, EveryScreenEveryWayLeavesNothingBehind) {
    for (int round = 0; round < kRounds; ++round) {
        for (Way way : kWays) {
            for (const ScreenEntry& row : screens()) {
                visit(row, way, round);
                if (HasFatalFailure()) return;
            }
        }
    }
    EXPECT_EQ(visits,
              kRounds * static_cast<int>(std::size(kWays)) * static_cast<int>(screens().size()));
    // The run did leave screens with work pending, not only idle ones.
    EXPECT_GT(leftWithTimers, visits / 2);
    EXPECT_GT(leftWithParticles, visits / 4);
    RecordProperty("visits", visits);
    std::printf("direct churn: %d visits, %d left with timers pending, %d with particles running\n",
                visits, leftWithTimers, leftWithParticles);
}

// The game's own routes: the title's play button, the level tiles on both pages, every sibling on
// both switcher bars, the Back key and the Back button, the home button, each through the loading
// screen as the game goes. Every arrival is checked at the end of its fade: nothing the engine
// counts lies outside the showing scene, and a screen arrives with the same counts however it was
// reached and however often.
class RouteChurnTest : public ReliabilityFixture {
  protected:
    static constexpr engine::Vec2 kBarButton[5] = {
        {}, {571, 691}, {696, 691}, {817, 691}, {942, 691}};
    static constexpr engine::Vec2 kBackButton{70, 702};
    static constexpr engine::Vec2 kNextPage{964, 421};
    static constexpr engine::Vec2 kHome{60, 708};
    static constexpr engine::Vec2 kTile[9] = {{},         {319, 630}, {706, 625},
                                              {321, 234}, {692, 251}, {690, 252},
                                              {321, 236}, {319, 633}, {703, 627}};
    // Longest wait for a route: the loading screen shows for 6 s, then fades.
    static constexpr int kMaxFramesToArrive = 60 * 8;

    static const ScreenEntry& row(const std::string& name) {
        const ScreenEntry* found = screens().named(name);
        return found ? *found : *screens().begin();
    }

    // Runs until the next fade has brought `name` up, pressing Back inside every fade on the way.
    void arrive(const std::string& name) {
        bool faded = false;
        for (int i = 0; i < kMaxFramesToArrive; ++i) {
            if (stage().inTransition()) {
                faded = true;
                EXPECT_FALSE(backHeard()) << "Back heard inside the fade to " << name;
            } else if (faded && stage().sceneCount() == 1) {
                break;
            }
            step();
        }
        ASSERT_TRUE(faded) << "no fade on the way to " << name;
        ASSERT_EQ(screenName(), name);
        ASSERT_FALSE(stage().inTransition());
        if (++arrivals[name] == 1) pinPictures(stage().runningScene());
        const LiveCounts now = live();
        EXPECT_EQ(reachable(), now) << name << ": something lives outside the showing scene";
        std::string key = name;
        if (name == "LoadingScreen") key += routerCode() == 9 ? " to levels" : " to a screen";
        if (name == "LevelScreen") key += gameState().selLevel >= 5 ? " page 2" : " page 1";
        auto [it, first] = onArrival.emplace(key, now);
        if (!first) {
            EXPECT_EQ(now, it->second) << key << ", arrival " << arrivals[name];
        }
    }

    // Taps the screen's item, then walks its bar once round, back to itself.
    void playAndWalkBar(const ScreenEntry& self) {
        for (int step = 1; step <= 4; ++step) {
            tap(itemOf(row(screenName())));
            advance(0.3);
            const int next = (self.slot + step - 1) % 4 + 1;
            tap(kBarButton[next]);
            const ScreenEntry* sibling = screens().onBar(self.bar, next);
            ASSERT_NE(sibling, nullptr) << self.name << " has no sibling " << next;
            arrive(sibling->name);
            if (HasFatalFailure()) return;
        }
    }

    std::map<std::string, int> arrivals;
    std::map<std::string, LiveCounts> onArrival;
};

// [Churn][Routes] whole tours of the game by its own buttons and keys.
TEST_F(RouteChurnTest, ToursOfTheGameArriveWithTheSameCountsEveryTime) {
    constexpr int kTours = 4;
    launch();
    arrive("MainScreen");
    ASSERT_FALSE(HasFatalFailure());
    for (int tour = 0; tour < kTours; ++tour) {
        SCOPED_TRACE("tour " + std::to_string(tour));
        tap(itemOf(row("MainScreen")));
        arrive("LoadingScreen");
        arrive("LevelScreen");
        ASSERT_FALSE(HasFatalFailure());
        for (int level = 1; level <= 8; ++level) {
            // Tile n leads to router code n.
            const ScreenEntry& target = *screens().find(static_cast<RouterCode>(level));
            SCOPED_TRACE(target.name);
            advance(1.0);  // the tiles have popped in
            // The level screen opens on the page of the last tile tapped.
            const bool onPage2 = gameState().selLevel >= 5;
            if (level >= 5 && !onPage2) {
                tap(kNextPage);
                advance(1.0);
            }
            tap(kTile[level]);
            arrive("LoadingScreen");
            arrive(target.name);
            ASSERT_FALSE(HasFatalFailure());
            playAndWalkBar(target);
            ASSERT_FALSE(HasFatalFailure());
            // Out by the Back key and by the Back button in turn.
            if ((level + tour) % 2) {
                back();
            } else {
                tap(kBackButton);
            }
            arrive("LoadingScreen");
            arrive("LevelScreen");
            ASSERT_FALSE(HasFatalFailure());
        }
        advance(1.0);
        tap(kHome);
        arrive("LoadingScreen");
        arrive("MainScreen");
        ASSERT_FALSE(HasFatalFailure());
    }
    int total = 0;
    for (const ScreenEntry& r : screens()) {
        EXPECT_GE(arrivals[r.name], kTours) << r.name << " was not reached on every tour";
        total += arrivals[r.name];
    }
    std::printf("route churn: %d arrivals over %d tours, %.0f s of game time\n", total, kTours,
                stage().time());
}

// [Churn][Fade] a screen built while a fade is under way (its replacement waits for that fade to
// end) must leave input off: otherwise Back inside the fade reaches the screens on the stage.
// Every screen but the loading screen switches all input on from its init() (the activities
// through the Particle layer and their own TouchOn after the frame's listener, the title and level
// screens through TouchOn), whatever the stage is doing; the dispatcher holds that until the fade
// ends.
TEST_F(ChurnTest, ScreenBuiltInsideAFadeKeepsInputOff) {
    for (const ScreenEntry& second : screens()) {
        const std::string where = std::string("PianoView then ") + second.name;
        stage().replaceScene(screens().named("PianoView")->createScene(), 0.5f);
        ticks(10);
        stage().replaceScene(second.createScene(), 0.5f);
        EXPECT_FALSE(eng->events().isEnabled()) << where << ": input on inside the fade";
        EXPECT_FALSE(backHeard()) << where << ": Back heard inside the fade";
        finishFade();
        EXPECT_EQ(screenName(), second.name) << where;
        toEmptyScene();
        finishFade();
        ASSERT_EQ(live(), baseline) << where;
    }
}

}  // namespace
