/*
 * Follows particle systems from the text of a description to the quads of a frame. The first tests
 * hand property lists straight to parseParticleDescription and check the values, the refusals and
 * the limits it sets. The later ones write descriptions and pictures into the fixture's folder,
 * create systems by file name, step frames, and then look at the live count, the draw list, the
 * log or the trace. Both halves share plist() and kBurst, so a changed value in kBurst can upset
 * the timing of the later tests too.
 */
#include "engine/core/particles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine_fixture.h"

using namespace engine;

namespace {
// Puts the body inside the one top-level dictionary that the parser requires. The body is inserted
// as it is, with no escaping, so it has to be well-formed XML already.
std::string plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" +
           body + "</dict></plist>";
}
// At 60 particles a second and a life of about 0.5 s, some 30 are alive at once, below the maximum
// of 40. The longest life is 0.5 + 0.2 = 0.7 s, which the burst test's times depend on.
const std::string kBurst = plist(R"(
  <key>texture</key><string>dot.png</string>
  <key>maxParticles</key><integer>40</integer>
  <key>emissionRate</key><real>60</real>
  <key>duration</key><real>-1</real>
  <key>life</key><real>0.5</real><key>lifeVariance</key><real>0.2</real>
  <key>speed</key><real>200</real><key>angleVariance</key><real>180</real>
  <key>gravityY</key><real>-100</real>
  <key>startColor</key><array><real>1</real><real>0.5</real><real>0</real><real>1</real></array>
  <key>blend</key><string>additive</string>)");
}  // namespace

TEST(ParticleDescription, ReadsEveryKeyAndKeepsDefaultsForTheRest) {
    ParticleDescription d;
    ASSERT_TRUE(parseParticleDescription(kBurst.data(), kBurst.size(), d));
    EXPECT_EQ(d.texture, "dot.png");
    EXPECT_EQ(d.maxParticles, 40);
    EXPECT_EQ(d.emissionRate, 60);
    EXPECT_EQ(d.duration, -1);
    // An exact comparison: 0.2 has no exact binary form, so this holds only while the value is
    // read and kept as a double.
    EXPECT_EQ(d.lifeVariance, 0.2);
    EXPECT_EQ(d.gravityY, -100);
    EXPECT_EQ(d.startColor[1], 0.5);
    EXPECT_EQ(d.blend, BlendMode::Additive);
    // kBurst sets angleVariance but no angle, so this value can come only from the default. An
    // angle key added there would defeat the check.
    EXPECT_EQ(d.angle, 90) << "default";
}

TEST(ParticleDescription, RejectsWhatIsNotADictionaryPlistWithAReason) {
    struct Case {
        const char* what;
        // A string with its own length, because the random bytes include a zero: the 11 counts the
        // literal's terminator after its ten characters.
        std::string data;
    };
    const Case cases[] = {
        {"empty", ""},
        {"random bytes", std::string("\x01\x02garbage\xff", 11)},
        {"truncated", kBurst.substr(0, kBurst.size() / 2)},
        {"an array at the top",
         R"(<?xml version="1.0"?><plist version="1.0"><array><real>1</real></array></plist>)"},
    };
    for (const auto& c : cases) {
        ParticleDescription d;
        std::string why;
        // The reason is an optional last argument; the calls that expect success leave it out.
        EXPECT_FALSE(parseParticleDescription(c.data.data(), c.data.size(), d, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(ParticleDescription, ClampsValuesSoAnyParsedDocumentIsSafe) {
    // Values out of range are pulled into it and the document is still accepted; a life of -5 has
    // to end up above zero.
    const std::string doc = plist(R"(<key>maxParticles</key><integer>999999999</integer>
        <key>life</key><real>-5</real><key>startSize</key><real>1e30</real>)");
    ParticleDescription d;
    ASSERT_TRUE(parseParticleDescription(doc.data(), doc.size(), d));
    EXPECT_LE(d.maxParticles, 2000);
    EXPECT_GT(d.life, 0);
    EXPECT_LE(d.startSize, 4096);
}

// A description with the largest counts would cover the screen thousands of times a frame: its
// count is lowered until the particles at their largest cover at most four screens, and one the
// size of the game's own bursts is left as it is.
TEST(ParticleDescription, AbsurdCountsAndSizesAreBoundedSoAFrameStaysCheap) {
    // An area, not a count: four screens of 1024 x 768 make 3,145,728.
    constexpr double kScreens = 4.0 * 1024 * 768;
    struct Case {
        const char* what;
        const char* body;
        // The area of four screens divided by the square of the largest side, rounded down, where
        // that is below the count asked for. A side of 1024 gives 3,145,728 / 1,048,576 = 3,
        // whether it is the start size or an end size of 512 + 512. The sparkle's 34 + 12 = 46
        // needs only 160 x 2,116 = 338,560 and keeps its 160. Where a single particle already
        // covers more than four screens the count falls to 0, and parsing still succeeds.
        int maxParticles;  // after parsing
    };
    const Case cases[] = {
        {"every value at its largest",
         "<key>maxParticles</key><integer>999999999</integer><key>emissionRate</key>"
         "<real>1e9</real><key>life</key><real>1e9</real><key>startSize</key><real>1e30</real>"
         "<key>startSizeVariance</key><real>1e30</real>",
         0},
        {"screen-sized particles",
         "<key>maxParticles</key><integer>2000</integer><key>startSize</key><real>1024</real>", 3},
        {"growing to screen size",
         "<key>maxParticles</key><integer>2000</integer><key>startSize</key><real>8</real>"
         "<key>endSize</key><real>512</real><key>endSizeVariance</key><real>512</real>",
         3},
        {"the full-screen sparkle's shape",
         "<key>maxParticles</key><integer>160</integer><key>startSize</key><real>34</real>"
         "<key>startSizeVariance</key><real>12</real>",
         160},
        {"many small ones", "<key>maxParticles</key><integer>2000</integer>", 2000},
    };
    for (const Case& c : cases) {
        const std::string doc = plist(c.body);
        ParticleDescription d;
        ASSERT_TRUE(parseParticleDescription(doc.data(), doc.size(), d)) << c.what;
        EXPECT_EQ(d.maxParticles, c.maxParticles) << c.what;
        // The limit is on size and variance together, since a particle can start at their sum.
        EXPECT_LE(d.startSize + d.startSizeVariance, 2048) << c.what;
        // A negative endSize takes no part here, which leaves the start size to decide alone.
        const double largest = std::max(d.startSize + d.startSizeVariance,
                                        d.endSize < 0 ? 0.0 : d.endSize + d.endSizeVariance);
        EXPECT_LE(d.maxParticles * largest * largest, kScreens) << c.what;
    }
}

class ParticleSystemTest : public EngineTest {};

// A description's texture is an asset name like any other: a path out of the asset folder is
// refused before anything is opened, even when a picture waits there.
TEST_F(ParticleSystemTest, ATextureOutsideTheAssetFolderIsRefused) {
    // Beside the fixture's asset folder, under a name of this run's own.
    const std::string outside = "tinystage_outside_" + std::to_string(::getpid()) + ".png";
    writePicture("../" + outside, 8, 8);
    const std::string escapes[] = {"../" + outside, "../../../../etc/passwd", "/etc/passwd"};
    for (const std::string& texture : escapes) {
        SCOPED_TRACE(texture);
        // Emptied each round, so that the single line expected below belongs to this texture.
        log.clear();
        eng->images().purgeUnused();
        // The three textures differ in length (11, 22 and at least 26 characters), so each round
        // writes a description under a name of its own.
        const std::string file = "escape" + std::to_string(texture.size()) + ".plist";
        writeFile(file, plist("<key>texture</key><string>" + texture +
                              "</string><key>maxParticles</key><integer>5</integer>"));
        Scene* scene = runScene();
        ParticleSystem* p = scene->addChild(ParticleSystem::create(file));
        ticks(10);
        EXPECT_GT(p->liveParticles(), 0u) << "the system runs, with a placeholder";
        // One report after ten frames: the refused texture is not reported again on each frame.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("'" + texture + "'"), std::string::npos) << log[0];
        EXPECT_NE(log[0].find("not an asset name"), std::string::npos) << log[0];
    }
    // TearDown removes only `dir`, and this picture lies beside it.
    std::filesystem::remove(dir / ".." / outside);
}

TEST_F(ParticleSystemTest, ABurstEmitsForItsDurationThenFreesEverything) {
    writePicture("dot.png", 8, 8);
    writeFile("burst.plist", kBurst);
    Scene* scene = runScene();
    auto made = ParticleSystem::create("burst.plist");
    made->setPosition(300, 200);
    // Replaces the file's duration of -1. Emission stops at 0.5 s and the last particle is gone by
    // 0.5 + 0.7 = 1.2 s, before the look at 1.5 s. At 0.25 s about 15 are out and none has died,
    // as the shortest life is 0.3 s.
    made->setDuration(0.5f);
    ParticleSystem* p = scene->addChild(std::move(made));
    // The event carries the position and is expected before any frame is stepped, so setPosition
    // has to come before addChild.
    EXPECT_TRUE(trace.has(R"("ev":"particles","file":"burst.plist","x":300,"y":200)"));
    runUntil(0.25);
    EXPECT_GT(p->liveParticles(), 5u);
    EXPECT_GT(stage().drawList().quads.size(), 5u);
    runUntil(0.6);
    const std::size_t afterEmission = p->liveParticles();
    runUntil(1.5);
    EXPECT_EQ(p->liveParticles(), 0u) << afterEmission << " particles never died";
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->storageCapacity(), 0u) << "a finished system keeps no storage";
    EXPECT_EQ(eng->activeParticleSystems(), 0u) << "and costs nothing per frame";
}

TEST_F(ParticleSystemTest, ABrokenDescriptionGivesASilentSystemReportedOnce) {
    writeFile("bad.plist", "<?xml version=\"1.0\"?><plist><dict><key>rate");
    Scene* scene = runScene();
    ParticleSystem* a = scene->addChild(ParticleSystem::create("bad.plist"));
    scene->addChild(ParticleSystem::create("bad.plist"));
    scene->addChild(ParticleSystem::create("missing.plist"));
    ticks(30);
    EXPECT_FALSE(a->isActive());
    // One line for bad.plist, though two systems use it, and one for missing.plist.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(trace.has(R"("ev":"asset_missing","file":"bad.plist")"));
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    writePicture("dot.png", 8, 8);
    writeFile("burst.plist", kBurst);
    // Each run gets a new engine over the same folder, so nothing but the seed differs between
    // runs.
    auto run = [&](std::uint32_t seed) {
        engine::FolderFileAccess folder(dir.string());
        Engine fresh(Backends{nullptr, nullptr, nullptr, nullptr, nullptr, &folder});
        // Seeded before the system is created, so that whatever it draws from the generator comes
        // from this seed.
        fresh.random().seed(seed);
        auto scene = Scene::create();
        scene->addChild(ParticleSystem::create("burst.plist"));
        fresh.stage().runWithScene(std::move(scene));
        for (int i = 0; i < 20; ++i) stepFrame(fresh);
        std::vector<double> xs;
        for (const auto& q : fresh.stage().drawList().quads) xs.push_back(q.transform.tx);
        return xs;
    };
    const auto a = run(7);
    const auto b = run(7);
    EXPECT_EQ(a, b);
    // Without this, runs that drew nothing, or that ignored the seed, would pass the comparison
    // above.
    EXPECT_NE(a, run(8));
}
