// Objects far behind the view sleep: the object pass stops walking them and brings them up to
// date, frame by frame, when the view comes back near them (a touch throws it back) or the run
// restarts. The same seeded play with a short sleeping distance, so that objects sleep and
// wake all the time, and with an infinite one, so that every object is walked every frame,
// must give the same world, bit for bit, whenever the sleepers have been woken.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "system/checksum.h"
#include "tests/support/world_fixture.h"
#include "world/objects_update.h"

namespace {

class DormantObjectsRun : public RealWorld {
public:
    // The bytes of a value, exactly.
    template <typename T>
    static void put(std::string& bytes, T value) {
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        bytes.append(raw, sizeof value);
    }

    struct Outcome {
        std::vector<std::string> digests;  // of the whole world at each checkpoint
        int mostAsleep = 0;                // the most objects asleep at once
        int wokenByTheView = 0;            // wakes that the view coming back brought
    };

    // 24000 frames of seeded play: mortal with touches applied and restarts after each game
    // over, immortal from frame 8000 so that the world grows far. Every 3000 frames the
    // sleepers are woken and the whole world is digested.
    Outcome play(float behind) {
        Outcome out;
        game.audioAvailable = 0;
        game.dormantObjects.behind = behind;
        load_level();
        game.runStartTime = game.now;
        std::minstd_rand pick(11);
        int h = 0, v = 0;
        bool fire = false;
        for (int f = 1; f <= 24000; ++f) {
            if (pick() % 9 == 0) h = int(pick() % 3);
            if (pick() % 11 == 0) v = int(pick() % 3);
            if (pick() % 7 == 0) fire = !fire;
            if (f == 8000) game.immortal = 1;
            FrameInput in{};
            in.steering.left = h == 1;
            in.steering.right = h == 2;
            in.steering.up = v == 1;
            in.steering.down = v == 2;
            in.fire = fire;
            in.now = game.now + 16;
            const int asleep = game.dormantObjects.count;
            update_frame(in);
            draw_message();
            if (game.dormantObjects.count < asleep && game.gameOver == 0) ++out.wokenByTheView;
            out.mostAsleep = std::max(out.mostAsleep, game.dormantObjects.count);
            if (game.gameOver == 1 && game.now - (game.retryPromptTime - 5000) > 2000) {
                start_run();
                game.runStartTime = game.now;
            }
            if (f % 3000 == 0) {
                wake_dormant_objects();
                out.digests.push_back(digest());
            }
        }
        return out;
    }

    static std::string digest() {
        std::string bytes;
        put(bytes, game.cameraX);
        put(bytes, game.runCount);
        put(bytes, game.worldObjects.count());
        for (const WorldObject& o : game.worldObjects.items()) {
            put(bytes, o.flags);
            put(bytes, o.x);
            put(bytes, o.y);
            put(bytes, o.baseY);
            put(bytes, o.vy);
            put(bytes, o.phase);
            put(bytes, o.frame);
            put(bytes, o.frameClock);
            put(bytes, o.sprite);
            put(bytes, o.hitPoints);
        }
        return md5_hex(bytes);
    }
};

// The play in a child process of its own, so that both variants start from the same state;
// what it found comes back through a pipe as lines: the most asleep, the wakes by the view,
// then the digests.
std::vector<std::string> play_in_child(DormantObjectsRun& run, float behind) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const auto out = run.play(behind);
        std::string text =
            std::to_string(out.mostAsleep) + "\n" + std::to_string(out.wokenByTheView) + "\n";
        for (const std::string& d : out.digests) text += d + "\n";
        const bool written = write(pipeFds[1], text.data(), text.size()) == ssize_t(text.size());
        _exit(written ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST_F(DormantObjectsRun, SleepingObjectsWakeToExactlyTheStateOfObjectsWalkedEveryFrame) {
    // Infinitely far: only destroyed objects, which never change, are left unwalked.
    const auto walked = play_in_child(*this, std::numeric_limits<float>::infinity());
    // Two views behind: farther than any object can be seen, near enough for a few touches to
    // bring the view back.
    const auto slept = play_in_child(*this, 1280);
    ASSERT_EQ(walked.size(), 10u);
    ASSERT_EQ(slept.size(), 10u);
    EXPECT_GT(std::stoi(slept[0]), 100) << "objects fell asleep";
    EXPECT_GT(std::stoi(slept[1]), 0) << "the view came back to sleeping objects";
    EXPECT_EQ(std::vector<std::string>(slept.begin() + 2, slept.end()),
              std::vector<std::string>(walked.begin() + 2, walked.end()));
}

}  // namespace
