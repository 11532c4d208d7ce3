#include "world/shots.h"

#include <vector>

#include "system/text.h"
#include "world/collisions.h"
#include "world/game_state.h"

namespace {

void animate_shot(Shot& s) {
    const WeaponType& w = *s.weapon;
    if (game.now - s.frameTime <= w.frameInterval) return;
    s.frameTime = game.now;
    s.frame = w.frameCount > 0 ? (s.frame + 1) % w.frameCount : 0;
    s.sprite = game.sprites.find(text_field(w.frames, '|', s.frame + 1));
}

bool in_view(const Shot& s) {
    return game.cameraX < s.x && s.x < game.cameraX + 640 && 0 < s.y && s.y < 480;
}

}  // namespace

void update_shots() {
    OrderedList<Shot>& shots = game.shots;
    if (shots.empty()) return;
    static std::vector<int> targets;  // kept to reuse its memory from frame to frame
    collect_shot_targets(targets);
    for (Shot* s = shots.begin(); s; s = shots.next()) {
        s->x += s->vx;
        s->y += s->vy;
        s->vy -= s->weapon->shotGravity;
        animate_shot(*s);
        // Deleting makes the previous shot current, so the loop goes on with the next one.
        if (!in_view(*s) || shot_hits(*s, targets)) shots.remove_current();
    }
}
