/*
 * Checks how weapons are taken, fired and dropped, and how their shots move, by calling the rules
 * directly on the game state. Tests of press and repeat timing go through update_firing, which
 * depends on fireDown, lastShotTime and the clock; tests of the shot itself call fire_shot, which
 * needs neither a press nor elapsed time. The clock stands still unless a test or fire_sequence
 * moves game.now.
 */
#include "world/weapons.h"

#include <cmath>

#include "tests/support/world_fixture.h"
#include "world/shots.h"

namespace {

class Weapons : public RealWorld {
protected:
    void SetUp() override {
        RealWorld::SetUp();
        // Puts the view at 1000..1640. The scroll speed set below is part of each fired shot's vx,
        // so tests subtract it to get the weapon's own speed.
        game.cameraX = 1000;
        balloon_at(1200, 300);
        game.scrollSpeed = 3;
    }

    void arm(const std::string& name) { take_weapon(kind(name)); }

    static Shot& add_shot(const std::string& weaponName, float x, float y, float vx) {
        Shot& s = game.shots.add();
        s.weapon = weapon(weaponName);
        s.x = x;
        s.y = y;
        s.vx = vx;
        // Starts the animation interval now; left at 0, it would be long over and the first update
        // would already turn a pistol bullet's frame.
        s.frameTime = game.now;
        return s;
    }

    // Runs the firing rule over a sequence of frames (fire held or not), `stepMs` apart;
    // returns the clock values at which shots left.
    std::vector<int> fire_sequence(const std::vector<bool>& held, int stepMs) {
        std::vector<int> shotTimes;
        for (bool h : held) {
            const int before = game.shots.count();
            update_firing(h);
            // A shot shows as growth of the list, which works because update_shots, which deletes
            // shots, is not run here.
            if (game.shots.count() > before) shotTimes.push_back(game.now);
            game.now += stepMs;
        }
        return shotTimes;
    }
};

TEST_F(Weapons, PistolFiresOncePerPressAndAgainAtOnceAfterARelease) {
    arm("pistol");
    EXPECT_TRUE(played("ac"));
    game.lastShotTime = game.now;  // even right after a shot, a press fires
    game.now += 1;
    // Frames are 10 ms apart, with releases at 30 and 60, so the presses that fire are those at 0,
    // 40 and 70.
    const auto shots = fire_sequence({true, true, true, false, true, true, false, true}, 10);
    const int t0 = 100001;
    EXPECT_EQ(shots, (std::vector<int>{t0, t0 + 40, t0 + 70}));
    EXPECT_TRUE(played("shoo"));
}

TEST_F(Weapons, HeldChaingunRepeatsEvery101msAndTheRifleNever) {
    arm("chaingun");
    // 350 frames of 1 ms hold shots at 0, 101, 202 and 303; a fifth at 404 would come too late.
    const auto chain = fire_sequence(std::vector<bool>(350, true), 1);
    ASSERT_EQ(chain.size(), 4u);
    for (size_t i = 1; i < chain.size(); ++i) EXPECT_EQ(chain[i] - chain[i - 1], 101);

    game.shots.clear();
    arm("rifle");
    // The chaingun sequence ended with fire held; without this reset the rifle's first frame would
    // not count as a press.
    game.fireDown = 0;
    game.lastShotTime = game.now - 1000;
    EXPECT_EQ(fire_sequence(std::vector<bool>(100, true), 10).size(), 1u);
    // A fresh press fires again only once 300 ms have passed since the last shot.
    game.lastShotTime = game.now - 300;
    // A step of 0 keeps the clock at exactly 300 ms after the last shot, which is not enough; the
    // next line makes it 301. Each sequence begins with a release so that its second frame is a
    // new press.
    EXPECT_TRUE(fire_sequence({false, true}, 0).empty());
    game.now += 1;
    EXPECT_EQ(fire_sequence({false, true}, 0).size(), 1u);
}

TEST_F(Weapons, FireHeldAcrossARunStartIsNoPress) {
    arm("pistol");
    game.fireDown = 1;  // as the run start leaves it
    EXPECT_TRUE(fire_sequence({true, true}, 10).empty());
    EXPECT_EQ(fire_sequence({false, true}, 10).size(), 1u);
}

TEST_F(Weapons, TheLastShotLeavesAndDropsTheWeaponWithPop) {
    arm("bowl");  // one shot of ammunition
    ASSERT_EQ(game.ammo, 1);
    // Recoil is taken off the balloon's speed: 2 - 10 = -8.
    game.balloonVX = 2;
    fire_shot();
    EXPECT_EQ(game.shots.count(), 1);
    EXPECT_EQ(game.currentWeapon, nullptr);
    EXPECT_EQ(game.ammo, 0);
    EXPECT_TRUE(played("pop"));
    EXPECT_FLOAT_EQ(game.balloonVX, -8) << "recoil 10";
    // Unarmed, nothing fires.
    EXPECT_TRUE(fire_sequence({false, true}, 10).empty());
}

TEST_F(Weapons, ShotsLeaveBesideTheBalloonAlongItsLean) {
    // A positive tilt points the shot downwards: at 30 degrees, vy is -12 x sin 30 = -6.
    struct Case {
        float tilt;
        float vxRelative, vy;
    } cases[] = {
        {0, 12, 0}, {30, 12 * std::cos(0.5235988f), -6}, {-30, 12 * std::cos(0.5235988f), 6}};
    for (const Case& c : cases) {
        game.shots.clear();
        arm("pistol");
        game.balloonTilt = c.tilt;
        fire_shot();
        const Shot& s = *game.shots.current();
        const float theta = c.tilt * 3.14159265f / 180;
        EXPECT_NEAR(s.vx - game.scrollSpeed, c.vxRelative, 1e-4) << c.tilt;
        EXPECT_NEAR(s.vy, c.vy, 1e-4) << c.tilt;
        // The start is the centre of the 64-unit balloon, whose x and y are its top-left corner,
        // plus 25.6 along the lean. At 30 degrees that is x 1232 + 22.17 = 1254.17 and y 268 -
        // 12.8 = 255.2.
        EXPECT_NEAR(s.x, 1200 + 32 + std::cos(theta) * 25.6f, 1e-3);
        EXPECT_NEAR(s.y, 300 - 32 - std::sin(theta) * 25.6f, 1e-3);
        EXPECT_EQ(s.angle, c.tilt);
        EXPECT_EQ(s.sprite, game.sprites.find("sbull1"));
    }
}

TEST_F(Weapons, BucketNailsLeaveAtFourToEightUnitsPerFrame) {
    float lowest = 100, highest = 0;
    for (int i = 0; i < 400; ++i) {
        // Taken anew each round, so the loop does not depend on how much ammunition one bucket
        // holds.
        arm("bucket");
        fire_shot();
        const float speed = game.shots.current()->vx - game.scrollSpeed;
        lowest = std::min(lowest, speed);
        highest = std::max(highest, speed);
    }
    // Both ends of the range must turn up within the 400 shots.
    EXPECT_FLOAT_EQ(lowest, 4);
    EXPECT_FLOAT_EQ(highest, 8);
}

TEST_F(Weapons, ShotsFallAnimateAndGoWhenOutOfView) {
    // A sling stone falls by 0.04 more per frame; a pistol bullet turns its frame every 125 ms.
    add_shot("sling", 1100, 300, 5);
    update_shots();
    EXPECT_FLOAT_EQ(game.shots.items()[0].x, 1105);
    EXPECT_FLOAT_EQ(game.shots.items()[0].vy, -0.04f);
    game.shots.clear();

    add_shot("pistol", 1100, 300, 0);
    game.now += 125;
    update_shots();
    EXPECT_EQ(game.shots.items()[0].frame, 0) << "not more than 125 ms yet";
    game.now += 1;
    update_shots();
    EXPECT_EQ(game.shots.items()[0].frame, 1);
    EXPECT_EQ(game.shots.items()[0].sprite, game.sprites.find("sbull2"));
    // The bullet has two frames, so the next turn wraps from 1 back to 0.
    game.now += 126;
    update_shots();
    EXPECT_EQ(game.shots.items()[0].frame, 0);
    game.shots.clear();

    // Out of view on every side (strictly inside 1000..1640 x 0..480 stays), deleted without
    // skipping the shot that follows.
    const float places[][2] = {{1001, 1},   {1050, 481}, {1050, -1},  {999, 200},
                               {1639, 479}, {1641, 200}, {1300, 0.5f}};
    // The second to fourth places are all out of view, so a pass that skipped after a deletion
    // would leave the one at height -1 in the list.
    for (const auto& p : places) add_shot("rifle", p[0], p[1], 0);
    update_shots();
    std::vector<float> left;
    for (const Shot& s : game.shots.items()) left.push_back(s.x);
    EXPECT_EQ(left, (std::vector<float>{1001, 1639, 1300}));
}

}  // namespace
